#include "qt/platform/application.h"

#include <exception>

#include "files/system.h"
#include "qt/platform/form_font.h"
#include "qt/platform/form_style.h"
#include "qt/platform/message_dialog.h"

namespace tintwell {

namespace {

// Only our own code throws, and always a std::exception; anything else is a
// fault worth reporting rather than dying of.
constexpr const char* kUnknownErrorText = "An unexpected error stopped the command";

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    SubstituteFormFont();
    setStyle(new FormStyle);
    // A .baf too large for the file-size limit is an error report like a full
    // disk, not the end of the program.
    files::os::ReportFileSizeLimitAsWriteErrors();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Qt must not see an exception unwind through its event loop, so this is
    // the last place a handler's error can be caught.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentError();
    }
    return false;
}

QString ApplicationTitle(const QString& programPath) {
    QString name = programPath.section(u'/', -1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString ErrorReportText(const QString& message) {
    if (message.isEmpty() || message.back().unicode() <= u'.') return message;
    return message + u'.';
}

void ShowErrorReport(const QString& message) {
    ShowStopMessage(ApplicationTitle(QCoreApplication::applicationFilePath()), ErrorReportText(message));
}

void ReportCurrentError() {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowErrorReport(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorReport(QString::fromUtf8(kUnknownErrorText));
    }
}

}  // namespace tintwell
