/*
 * Shows messages either as modal Qt boxes over the parent window or as one stderr line per
 * message.
 */
#include "gui/MessageSink.h"

#include <QMessageBox>
#include <cstdio>

namespace dl {

bool BoxMessageSink::show(const QString& caption, const QString& text, Buttons buttons) {
    // Only OkCancel asks a question: Cancel or Escape yields false. A plain information box always
    // counts as confirmed.
    if (buttons == Buttons::OkCancel) {
        return QMessageBox::question(parent_, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Ok) == QMessageBox::Ok;
    }
    QMessageBox::information(parent_, caption, text);
    return true;
}

// The buttons are ignored; the answer is the one fixed at construction.
bool StderrMessageSink::show(const QString& caption, const QString& text, Buttons) {
    fprintf(stderr, "drivlook: %s: %s\n", qPrintable(caption), qPrintable(text));
    return answer_;
}

}  // namespace dl
