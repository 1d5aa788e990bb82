/*
 * Every message box, confirmation, password prompt, file choice and web link of the program goes
 * through these functions. While a DialogScript is active they show nothing: they record what
 * would have been shown in it and take its queued answers in order, and a dialog with no queued
 * answer is recorded as unexpected and treated as cancelled. File dialogs open in the folder of
 * the last chosen file, or in the home folder. Write failures are turned into one box of lines:
 * the page's own failure texts, then each distinct reason the user can act on.
 */
#include "ui/Dialogs.h"

#include "db/Database.h"
#include "ui/ListReread.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace ui {

namespace {
// Set by the newest DialogScript; cleared only by that same script's destructor, so destroying an
// older script cannot unset a newer one.
DialogScript* activeScript = nullptr;
const QString kTitle = QStringLiteral("提示");

// The folder of the file chosen last in this run; file dialogs open there,
// or in the user's home folder, never in the folder the program started in.
QString lastChosenFolder;

// A remembered folder that no longer exists falls back to the home folder; with a suggested name
// the result is that name inside the chosen folder.
QString fileDialogStart(const QString& suggestedName = {})
{
    const QString folder =
        !lastChosenFolder.isEmpty() && QDir(lastChosenFolder).exists() ? lastChosenFolder : QDir::homePath();
    return suggestedName.isEmpty() ? folder : QDir(folder).filePath(suggestedName);
}

// Hands the path back unchanged so it can wrap a dialog's result; an empty path (a cancelled
// dialog) keeps the remembered folder.
QString rememberFolderOf(const QString& path)
{
    if (!path.isEmpty())
        lastChosenFolder = QFileInfo(path).absolutePath();
    return path;
}
}  // namespace

// Destroying this script later leaves no script active, even if an older one still exists.
DialogScript::DialogScript() { activeScript = this; }
DialogScript::~DialogScript()
{
    if (activeScript == this)
        activeScript = nullptr;
}

// Answers queue in the order given; each scripted dialog takes the first remaining one.
void DialogScript::answerConfirm(bool ok) { confirms_ << ok; }
void DialogScript::answerPassword(std::optional<QString> password) { passwords_ << password; }
void DialogScript::answerOpenFile(const QString& path) { openFiles_ << path; }
void DialogScript::answerSaveFile(const QString& path) { saveFiles_ << path; }

// Empties both the records of what was shown and any answers still queued.
void DialogScript::clear()
{
    messages_.clear();
    shown_.clear();
    questions_.clear();
    questionTitles_.clear();
    opened_.clear();
    unexpected_.clear();
    confirms_.clear();
    passwords_.clear();
    openFiles_.clear();
    saveFiles_.clear();
}

QString defaultMessageTitle() { return kTitle; }

void showMessage(QWidget* parent, const QString& text, MessageKind kind, const QString& title)
{
    const QString caption = title.isEmpty() ? kTitle : title;
    // The caption is resolved before this point, so the record holds the title the real box would
    // have had.
    if (activeScript) {
        activeScript->messages_ << text;
        activeScript->shown_ << ShownMessage{text, kind, caption};
        return;
    }
    switch (kind) {
    case MessageKind::Warning:
        QMessageBox::warning(parent, caption, text);
        break;
    case MessageKind::Error:
        QMessageBox::critical(parent, caption, text);
        break;
    // A question-style box offering only Ok; it asks nothing, so its result is ignored.
    case MessageKind::Question: {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok, parent);
        box.exec();
        break;
    }
    case MessageKind::Information:
        QMessageBox::information(parent, caption, text);
        break;
    }
}

bool confirm(QWidget* parent, const QString& text, const QString& title)
{
    const QString caption = title.isEmpty() ? kTitle : title;
    if (activeScript) {
        activeScript->questions_ << text;
        activeScript->questionTitles_ << caption;
        // With no queued answer the confirmation counts as cancelled and is recorded as
        // unexpected.
        if (activeScript->confirms_.isEmpty()) {
            activeScript->unexpected_ << text;
            return false;
        }
        return activeScript->confirms_.takeFirst();
    }
    // Cancel is the default button, so only an explicit Ok confirms.
    return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<QString> askPassword(QWidget* parent, const QString& prompt, const QString& title)
{
    const QString caption = title.isEmpty() ? kTitle : title;
    if (activeScript) {
        activeScript->questions_ << prompt;
        activeScript->questionTitles_ << caption;
        // A missing answer and a queued nullopt both mean the prompt was cancelled.
        if (activeScript->passwords_.isEmpty()) {
            activeScript->unexpected_ << prompt;
            return std::nullopt;
        }
        return activeScript->passwords_.takeFirst();
    }
    bool ok = false;
    QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Password, QString(), &ok);
    // Cancelling gives nullopt; accepting with nothing typed gives an empty string instead.
    if (!ok)
        return std::nullopt;
    return text;
}

QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter)
{
    if (activeScript) {
        // File choices are not recorded as questions; only a missing answer is recorded, by its
        // caption, and an empty path stands for cancel.
        if (activeScript->openFiles_.isEmpty()) {
            activeScript->unexpected_ << caption;
            return {};
        }
        return activeScript->openFiles_.takeFirst();
    }
    return rememberFolderOf(QFileDialog::getOpenFileName(parent, caption, fileDialogStart(), filter));
}

QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suggestedName, const QString& defaultSuffix)
{
    if (activeScript) {
        if (activeScript->saveFiles_.isEmpty()) {
            activeScript->unexpected_ << caption;
            return {};
        }
        return activeScript->saveFiles_.takeFirst();
    }
    // The static save call cannot set a default suffix, so a dialog object is built only when a
    // suffix is asked for.
    if (defaultSuffix.isEmpty())
        return rememberFolderOf(QFileDialog::getSaveFileName(parent, caption, fileDialogStart(suggestedName), filter));
    QFileDialog dialog(parent, caption, fileDialogStart(suggestedName), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling, or accepting with no file, returns empty and keeps the remembered folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return rememberFolderOf(dialog.selectedFiles().first());
}

bool isWebAddress(const QString& address)
{
    // Surrounding spaces are ignored; only http or https in any letter case, with a non-empty
    // host, passes.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool openWebAddress(const QString& address)
{
    if (!isWebAddress(address))
        return false;
    // A non-web address is refused before this, scripted or not; under a script the trimmed
    // address is recorded and counts as opened.
    if (activeScript) {
        activeScript->opened_ << address.trimmed();
        return true;
    }
    return QDesktopServices::openUrl(QUrl(address.trimmed()));
}

namespace {
// The line that says why a write failed, where the user can do something
// about it; empty where the page's own text says all.
QString failureReason(const db::DbError& error)
{
    switch (error.kind) {
    case db::ErrorKind::NotGbk:
    case db::ErrorKind::NotConnected:
    case db::ErrorKind::NotSecure:
    case db::ErrorKind::ConnectionLost:
    case db::ErrorKind::OutcomeUnknown:
    case db::ErrorKind::AccountRevoked:
        return error.userMessage();
    case db::ErrorKind::Statement:
        // Of the server's refusals only a too-long text is the user's to
        // mend, and rows another user holds the user's to try again.
        return error.isTextTooLong() || error.isRowBusy() ? error.userMessage() : QString();
    default:
        return {};
    }
}
}  // namespace

// Texts may hold several lines and each becomes a line; a reason is skipped when it already
// appears, whether as a text line or as another failure's reason. Two lost-connection failures
// with texts A and B give A, B, then the reason once.
QString writeFailureText(std::initializer_list<WriteFailure> failures)
{
    QStringList lines;
    for (const WriteFailure& f : failures)
        if (!f.failureText.isEmpty())
            lines << f.failureText.split(QLatin1Char('\n'));
    // A reason comes once in a box, however many of its failures it caused.
    for (const WriteFailure& f : failures) {
        const QString reason = failureReason(f.error);
        if (!reason.isEmpty() && !lines.contains(reason))
            lines << reason;
    }
    return lines.join(QLatin1Char('\n'));
}

QString writeFailureText(const db::DbError& error, const QString& failureText)
{
    return writeFailureText({{error, failureText}});
}

void showWriteFailure(QWidget* parent, const db::DbError& error, const QString& failureText,
                      MessageKind kind)
{
    showMessage(parent, writeFailureText(error, failureText), kind);
    // Only for an unknown outcome, after the message, the parent is handed to rereadOnNextAction.
    if (error.kind == db::ErrorKind::OutcomeUnknown)
        rereadOnNextAction(parent);
}

}  // namespace ui
