#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace device {

// One person of the address book: the parts of the name and the phone numbers as written.
struct AddressBookPerson {
    std::string firstName;
    std::string lastName;
    std::vector<std::string> phoneNumbers;  // in the card's order
};

enum class AddressBookAccess { Granted, Denied, Undetermined };

// The phone's address book. There is no phone: the persons are the cards of a vCard file
// (3.0 or 2.1; quoted-printable UTF-8 values too) named by the setting "device.addressBookFile"
// (absolute, or under the app's home folder; unset: the sandbox's demo address book).
//
// Access: the setting "device.addressBookAccess" says what the person decided earlier:
// "granted" (the default), "denied", or "undetermined" (not asked yet; the prompt stays up
// until answerAccessRequest()). Anything else counts as "denied". An answer given to a prompt
// replaces the setting until resetForTests().
//
// Nothing of the file is read without granted access. Thread-safe.
class AddressBook {
  public:
    [[nodiscard]] static AddressBookAccess authorizationStatus();
    // A new address book; nullptr when none can be made (no file name at all).
    [[nodiscard]] static std::shared_ptr<AddressBook> create();

    // Asks for access. completion runs exactly once, on a thread of the global queue, never on
    // the caller's: at once when the answer is known, else when the person answers the prompt.
    void requestAccess(std::function<void(bool granted)> completion);
    // The person answers the prompt: every waiting completion runs (on the global queue).
    // No prompt up: nothing happens (false).
    static bool answerAccessRequest(bool granted);
    [[nodiscard]] static bool isAccessPromptShowing();

    // Every person in file order. None without granted access, and none (logged, the file's
    // name only) when the file is missing or does not parse as vCards.
    [[nodiscard]] std::vector<AddressBookPerson> allPeople() const;

    // The file this address book reads.
    [[nodiscard]] const std::string& path() const { return path_; }

    explicit AddressBook(std::string path) : path_(std::move(path)) {}

  private:
    std::string path_;
};

// The persons of vCard text; nullopt when it does not parse (exposed for the fuzzer and tests).
[[nodiscard]] std::optional<std::vector<AddressBookPerson>> readVCards(const std::string& text);

}  // namespace device
