#pragma once
#include "ui/ReadFailure.h"

#include <memory>
#include <utility>

// A dialog or window that reads what it shows while it is built opens only
// when those reads succeed: one whose lists could not be read would show
// them empty.
namespace ui {

// Builds Dialog from args as runReads runs its reads: only when the server
// answers, and kept only when none of the reads made while it is built failed
// for want of the server (the line has then been shown, once per user
// action). Nothing otherwise; the caller opens what it gets.
template <typename Dialog, typename... Args>
std::unique_ptr<Dialog> dialogAfterReads(QWidget* parent, db::Connection* connection, Args&&... args)
{
    std::unique_ptr<Dialog> dialog;
    if (!runReads(parent, connection, [&] { dialog = std::make_unique<Dialog>(std::forward<Args>(args)...); }))
        return nullptr;
    return dialog;
}

}  // namespace ui
