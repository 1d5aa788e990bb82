#pragma once
#include <QString>

#include "db/Database.h"
#include "registration/EntryFormStore.h"

// Saving the unit's own registration form from the registration page. Each
// save runs in one transaction that first locks the chosen host unit's venue
// row and checks that the host unit still offers the category, so a form is
// never stored at a venue its host unit has just closed (the host unit's own
// page locks the same row before it closes a venue without forms). A change
// is written only over the form as the page showed it.
namespace registration {

enum class FormSave {
    Saved,
    // The form is not as the page showed it: another user saved, deleted
    // (or, for a new form, created) it since. Nothing was written.
    ChangedElsewhere,
    // The chosen host unit no longer offers the category. Nothing was written.
    HostUnitNotOffered,
    Failed,  // a statement failed; nothing was written
};

struct FormSaveResult {
    FormSave outcome = FormSave::Failed;
    db::DbError error;
};

// Inserts the unit's form of the category (group from form.group), unless the
// unit has one by now.
FormSaveResult insertOwnEntryForm(db::Connection* connection, const QString& account, const QString& category,
                                  const EntryFormRecord& form);
// Writes the form's edited columns (host unit included) when the stored form
// still holds shown in every one of them.
FormSaveResult updateOwnEntryForm(db::Connection* connection, const QString& account, const QString& category,
                                  const EntryFormRecord& shown, const EntryFormRecord& form);

// True when the stored form holds what shown holds in every edited column.
bool sameEditedColumns(const EntryFormRecord& stored, const EntryFormRecord& shown);

// What the unit is told when its host unit no longer offers the category.
QString hostUnitNotOfferedMessage();

}  // namespace registration
