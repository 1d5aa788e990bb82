#pragma once
#include "registration/AthleteSave.h"
#include "support/RegionalFixture.h"

// What the athlete entry dialog hands to the save for a new athlete of the
// large form: number n (its entry and member numbers follow from it), the
// first item of the form's group ticked, and a second one without a remark
// or teammates. The settings must be loaded (the form's athlete limit).
namespace bench {

registration::AthleteSaveInput newAthleteInput(const RegionalData& data, int n);

}  // namespace bench
