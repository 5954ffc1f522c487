#pragma once

// The `status` codes of the backend's answers, by what they mean. Answers compare them as
// text; a code means what its action says, so one code can carry two names ("01" is a wrong
// password at login and a sent code at registration). Screens compare statuses with these
// names, never with literals.
namespace KQStatus {

// Most actions: the backend did what was asked.
inline constexpr char kAccepted[] = "1";
// Most actions: the backend refused (its `message` says why, when it has one).
inline constexpr char kRefused[] = "0";

// The account actions (login, registration, password recovery, SMS codes): done, the
// account or the code is there.
inline constexpr char kAccountAccepted[] = "11";
// Login: the user exists but the password is wrong.
inline constexpr char kWrongPassword[] = "01";
// Registration's SMS code: sent to a number that had asked before.
inline constexpr char kCodeSentAgain[] = "01";
// Login and password recovery: no user has that name or number.
inline constexpr char kUnknownUser[] = "00";
// Registration's SMS code: the number is registered already.
inline constexpr char kNumberRegistered[] = "00";

// A comment on a status and a reply to a comment: taken, as with kAccepted, which they answer
// too.
inline constexpr char kCommentTaken[] = "11";

}  // namespace KQStatus
