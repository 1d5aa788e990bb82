#pragma once

namespace registration {
struct EntryFormPrintData;
}

// The check-in sheet of one unit: the registration form's layout with its
// own title, and a legend row that ends in the line of check-in steps.
namespace checkin {

// Gives data the check-in sheet's texts and legend rule.
void applyCheckInSheetTexts(registration::EntryFormPrintData& data);

}  // namespace checkin
