#pragma once

class QWidget;

namespace members {

// Members are written by unit users and super users; judges and anyone not
// logged in are told so and refused.
bool requireMemberWriter(QWidget* parent);

}  // namespace members
