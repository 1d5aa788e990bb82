#pragma once
#include <functional>

#include "ui/ChoiceReads.h"

class QWidget;

// A page or dialog whose rows may no longer be what the server holds: a
// write over it lost its reply once the server had the change, so the change
// may or may not have been stored. Its next user action (a click or a key
// inside it) reads its list again instead of acting on those rows; while the
// server does not answer, that action says so and the rows stay marked.
namespace ui {

// How view reads its list again, given once as it is built. The reader
// keeps the user's choices (category, item, page) where it can.
void setListReader(QWidget* view, std::function<void()> reread, ReadConnection connection);
bool hasListReader(const QWidget* view);

// After a write shown over from whose outcome is unknown: the nearest view at
// or above from (through the windows that opened it) with a reader reads its
// list again at its next user action. Nothing when none has a reader.
void rereadOnNextAction(QWidget* from);

// The lists of view were read again another way (its page shown anew, and
// its loader run): the nearest view at or above it with a reader no longer
// waits, so its next action acts and its lists are not read a second time.
void listsWereRead(QWidget* view);

// True while view waits for that action (for tests).
bool waitsForReread(const QWidget* view);

}  // namespace ui
