#pragma once
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

class QWidget;
namespace db {
struct DbError;
}

// Every message box, confirmation, password question, file dialog and
// browser launch of the program goes through here, so that tests can answer
// them (see DialogScript) and no test ever waits for a person.
namespace ui {

// The failure text of a write that has no text of its own.
inline const QString kOperationFailed = QStringLiteral("操作失败！");
// A save or delete that found its row changed by another user since the
// page read it: nothing was written, and the page shows the row anew.
inline const QString kChangedByAnotherUser = QStringLiteral("该记录已被其他用户修改，本次操作未执行！请核对重新读取的内容后再操作。");
// A save or delete whose form was not filled by a read that succeeded (the
// server did not answer, the read was cut, or the row was not found): empty
// or stale boxes are never written over a stored row.
inline const QString kFormNotRead = QStringLiteral("原有内容未能读取，本次操作未执行！请重新读取后再操作。");

// The icon a message box carries.
enum class MessageKind { Information, Warning, Error, Question };

// The title of message boxes whose caller names none.
QString defaultMessageTitle();

// A message box with one OK button, the icon of its kind and a title
// (defaultMessageTitle() when empty).
void showMessage(QWidget* parent, const QString& text, MessageKind kind = MessageKind::Information,
                 const QString& title = {});
// OK/Cancel; true when OK was pressed.
bool confirm(QWidget* parent, const QString& text, const QString& title = {});
// A masked input box titled by the caller; nothing when cancelled.
std::optional<QString> askPassword(QWidget* parent, const QString& prompt, const QString& title = {});
// File dialogs; empty when cancelled. filter as Qt writes it ("表格 (*.xls)").
// They open in the folder of the file chosen last in this run, at first in
// the user's home folder. defaultSuffix ("mdb"): added by the save dialog to
// a name typed without one, before it asks whether to replace an existing file.
QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter);
QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suggestedName = {}, const QString& defaultSuffix = {});
// Opens an http or https address in the default browser; anything else is
// ignored. True when the address was handed to the browser.
bool openWebAddress(const QString& address);
bool isWebAddress(const QString& address);

// After a failed write: the page's own failure text on the first line and,
// when a typed value could not be stored as GBK or was too long for its
// column, or the connection is gone, the reason on a second line. A write
// whose reply was lost once the server had it (its outcome unknown) says
// that it may have been stored, and its page reads its list again at the
// next user action (ui/ListReread.h).
void showWriteFailure(QWidget* parent, const db::DbError& error, const QString& failureText,
                      MessageKind kind = MessageKind::Information);
// The text showWriteFailure shows. A reason the failure text already holds
// as a line is not added again.
QString writeFailureText(const db::DbError& error, const QString& failureText);

// One failure of several that a user action reports in one box.
struct WriteFailure {
    const db::DbError& error;
    QString failureText;
};
// Their texts (an empty one adds none), each on its own line, and below
// them each reason once.
QString writeFailureText(std::initializer_list<WriteFailure> failures);

// One message as a test reads it back.
struct ShownMessage {
    QString text;
    MessageKind kind = MessageKind::Information;
    QString title;
};

// Test seam: while a script is installed, no real dialog opens. Answers are
// taken from the queues in order; a question without a queued answer is
// recorded in unexpected() and answered "cancel".
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answerConfirm(bool ok);
    void answerPassword(std::optional<QString> password);
    void answerOpenFile(const QString& path);
    void answerSaveFile(const QString& path);

    QStringList messages() const { return messages_; }      // every text shown, in order
    QString lastMessage() const { return messages_.isEmpty() ? QString() : messages_.last(); }
    QList<ShownMessage> shown() const { return shown_; }    // with kind and title
    ShownMessage lastShown() const { return shown_.isEmpty() ? ShownMessage{} : shown_.last(); }
    QStringList questions() const { return questions_; }    // confirmation and password prompts
    QStringList questionTitles() const { return questionTitles_; }
    QStringList openedAddresses() const { return opened_; } // addresses handed to the browser
    QStringList unexpected() const { return unexpected_; }
    void clear();

private:
    friend void showMessage(QWidget*, const QString&, MessageKind, const QString&);
    friend bool confirm(QWidget*, const QString&, const QString&);
    friend std::optional<QString> askPassword(QWidget*, const QString&, const QString&);
    friend QString chooseOpenFile(QWidget*, const QString&, const QString&);
    friend QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&);
    friend bool openWebAddress(const QString&);

    QStringList messages_, questions_, questionTitles_, opened_, unexpected_;
    QList<ShownMessage> shown_;
    QList<bool> confirms_;
    QList<std::optional<QString>> passwords_;
    QStringList openFiles_, saveFiles_;
};

}  // namespace ui
