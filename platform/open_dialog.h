#pragma once

#include <QFileDialog>
#include <QString>

namespace tintwell {

// An open-file dialog for one existing file, kept on its form for the form's
// life so that what it was last given carries over. Its file name is a string
// of its own, like the platform dialog's: Qt's dialog can neither be emptied
// nor hold a path whose folder is missing.
class OpenDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit OpenDialog(QWidget* parent = nullptr);

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }

private:
    QString fileName_;
};

}  // namespace tintwell
