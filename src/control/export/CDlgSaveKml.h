#pragma once
// The log export dialog: pointer placemarks and their interval, the route line with its
// width, opacity and colour, the target folder and name, and "Run Google Earth". Start
// runs the KML worker on its own thread; the finished document is opened with the
// desktop's handler when asked. Close stores the values in the settings.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <memory>

#include "app/AppContext.h"
#include "control/export/DialogWorker.h"
#include "control/export/ExportDialogParts.h"
#include "export/KmlExportDialogModel.h"
#include "export/KmlExportWorker.h"
#include "formats/CInfoLogFile.h"

namespace dl {

class CDlgSaveKml : public QDialog {
    Q_OBJECT
  public:
    CDlgSaveKml(QWidget* parent, AppContext& app, std::vector<const CInfoLogFile*> logs,
                Prompts& prompts);

    bool start();
    void cancel() { worker_.cancel(); }
    bool busy() const { return worker_.running(); }
    int lastCode() const { return lastCode_; }
    // Opens a finished document (the desktop's handler by default).
    std::function<void(const std::string& path)> openDocument;
    // The program the desktop opens KML documents with (xdg-mime by default); none: the
    // user is told instead of nothing happening.
    std::function<std::optional<std::string>()> kmlViewer;

    void done(int result) override;

  private:
    void buildLayout(const KmlExportValues& values);
    KmlExportValues values() const;
    void updateEnabled();
    void exportEnded(int code);

    AppContext& app_;
    std::vector<const CInfoLogFile*> logs_;
    Prompts& prompts_;
    std::unique_ptr<KmlExportWorker> kmlWorker_;
    std::string path_;
    DialogWorker worker_;
    int lastCode_ = 0;

    QCheckBox* pointer_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QCheckBox* route_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* opacity_ = nullptr;
    QComboBox* color_ = nullptr;
    QCheckBox* runEarth_ = nullptr;
    FolderRow folder_;
    QLineEdit* name_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

// The KML export command's dialog over the loaded logs; true when a document was written.
bool runSaveKmlDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                      const std::vector<const CInfoLogFile*>& logs);

}  // namespace dl
