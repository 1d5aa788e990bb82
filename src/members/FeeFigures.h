#pragma once
#include "members/Money.h"

// The fee figures of one member entrant in one category. What a member pays
// for competitions in a fee year is capped by the annual standard of its
// yearly fee account: once the standard is paid up, further categories of
// that year cost nothing.
namespace members {

struct MemberFeeFigures {
    Cents annualStandard = 0;   // S: jfbz of the member's account of the fee year (0 without one)
    Cents paidInYear = 0;       // P: jfje of that account
    Cents categoryFee = 0;      // F: the category's fee for this member
    Cents paidForCategory = 0;  // Y: the member's payments for the category booked with the fee year

    // H = S - P + Y: what the standard leaves for this category.
    Cents headroom() const { return annualStandard - paidInYear + paidForCategory; }
    // D: the smaller of F and H.
    Cents dueThisTime() const { return categoryFee <= headroom() ? categoryFee : headroom(); }
    // T = D - Y; negative when more was paid than the present fee.
    Cents toPay() const { return dueThisTime() - paidForCategory; }
};

// Whether an amount to pay is booked: only a positive one.
inline bool isBookable(Cents toPay) { return toPay > 0; }

}  // namespace members
