#pragma once
// The print preview: the current page drawn as it will be printed, Previous/Next, the
// 1x1/2x2 layout choice, the title and comment ("Print Title"), printer set-up (a
// landscape page is refused) and Print, which asks how many pages to print and prints
// them on the configured printer, or into a PDF the user names when there is none.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPrinter>

#include "app/AppContext.h"
#include "app/Prompts.h"
#include "print/SheetPainter.h"

namespace dl {

class CDlgPrintPreview : public QDialog {
    Q_OBJECT
  public:
    CDlgPrintPreview(QWidget* parent, AppContext& app, PrintContent content, Prompts& prompts);

    PrintPreviewModel& model() { return model_; }
    void setLayoutChoice(int framesPerPage);
    void setTitle(const std::string& title, const std::string& comment);
    // Prints pages 1..pages; into pdfPath when given, else on the printer (or a PDF the
    // user names when no printer is configured). True when the job completed.
    bool printPages(int pages, const std::string& pdfPath = {});
    // The whole flow of the Print button: page count question, then printPages.
    bool print();

  private:
    void paintEvent(QPaintEvent* event) override;
    void showPage();
    void editTitle();
    void setUpPrinter();
    QRect previewRect() const;

    AppContext& app_;
    PrintContent content_;
    PrintPreviewModel model_;
    SheetPainter painter_;
    Prompts& prompts_;
    QPrinter printer_;
    QLabel* pageLabel_ = nullptr;
    QComboBox* layoutChoice_ = nullptr;
};

// The print command from the main window: its guards, the still dialog in print mode for
// recordings, then the preview. True when something was printed.
struct ExportSubject;
bool runPrintCommand(QWidget* parent, AppContext& app, Prompts& prompts,
                     const ExportSubject& subject);

}  // namespace dl
