// Arbitrary bytes as the address book's vCard file. Nothing may crash or read outside the data;
// what reads comes out the same from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/AddressBook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    const auto people = device::readVCards(file);
    const auto again = device::readVCards(file);
    if (people.has_value() != again.has_value()) std::abort();
    if (!people) return 0;
    if (people->size() != again->size()) std::abort();
    for (std::size_t i = 0; i < people->size(); ++i) {
        const auto& a = (*people)[i];
        const auto& b = (*again)[i];
        if (a.firstName != b.firstName || a.lastName != b.lastName || a.phoneNumbers != b.phoneNumbers)
            std::abort();
    }
    return 0;
}
