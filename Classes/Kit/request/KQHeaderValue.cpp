/*
 * Converts header values to their travelling form and back through the transport cipher; a request
 * form goes out untouched, because enciphering it twice would garble it.
 */
#include "Classes/Kit/request/KQHeaderValue.h"

#include "Classes/Kit/request/NSString+Des.h"

KQRequestForm KQRequestForm::of(std::string_view plain) {
    return KQRequestForm(Des::encryp(plain));
}

std::optional<std::string> KQHeaderValue::wireForm() const {
    switch (kind_) {
        case Kind::Absent:
            return std::nullopt;
        case Kind::Plain:
            return Des::encryp(text_);
        case Kind::RequestForm:
            return text_;
    }
    return std::nullopt;
}

std::optional<std::string> KQHeaderValue::plainText() const {
    switch (kind_) {
        case Kind::Absent:
            return std::nullopt;
        case Kind::Plain:
            return text_;
        case Kind::RequestForm:
            // Deciphering does not undo the request escaping: a form made from a"b reads back as
            // a$Q$b.
            return Des::decryp(text_);
    }
    return std::nullopt;
}
