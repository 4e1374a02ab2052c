#pragma once
// The check the window tests make that no label or button of a window cuts its text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

#include "control/CNQButton.h"

namespace dl::test {

// Labels and buttons show their texts whole: nothing of the window is cut or elided.
inline void expectWidgetTextsFit(QWidget* window) {
    for (auto* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->wordWrap() || label->text().isEmpty() ||
            label->textFormat() == Qt::RichText)
            continue;
        const QString text = QString(label->text()).remove('&');
        int widest = 0;
        for (const QString& line : text.split('\n'))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        EXPECT_LE(widest, label->contentsRect().width())
            << window->objectName().toStdString() << " label \"" << text.toStdString() << "\"";
    }
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        // The main panel's drawn buttons show glyphs; the screenshot test checks their places.
        if (!button->isVisibleTo(window) || button->text().isEmpty() ||
            qobject_cast<CNQButton*>(button))
            continue;
        const QString text = QString(button->text()).remove('&');
        // A check box needs its indicator beside the text; other buttons the text itself.
        const bool indicator =
            qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        EXPECT_LE(indicator ? button->sizeHint().width()
                            : button->fontMetrics().horizontalAdvance(text) + 4,
                  button->width())
            << window->objectName().toStdString() << " button \"" << text.toStdString() << "\"";
    }
}

}  // namespace dl::test
