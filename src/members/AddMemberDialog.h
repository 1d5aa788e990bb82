#pragma once
#include <QDialog>

#include "members/MemberStore.h"

class QComboBox;
class QLineEdit;

namespace members {

// "添加会员": one individual member entered by hand, owned by the logged-in
// account. After a successful 确定, added() is the stored member.
class AddMemberDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddMemberDialog(QWidget* parent = nullptr);

    const MemberRecord& added() const { return added_; }

private:
    void onAddMemberOkClicked();
    // The server's year for the age check; the login clock when it cannot be read.
    static int currentYear();

    QLineEdit* number_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* sex_ = nullptr;
    QLineEdit* nativePlace_ = nullptr;
    QLineEdit* unit_ = nullptr;
    QLineEdit* telephone_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* qq_ = nullptr;
    QLineEdit* alipay_ = nullptr;
    MemberRecord added_;
};

}  // namespace members
