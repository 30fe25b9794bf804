// Errors travel as values: the core never prints and never exits.
#pragma once

#include <string>
#include <utility>

namespace pixmill {

// [[nodiscard]]: a status that is dropped is an error nobody hears of.
struct [[nodiscard]] Status {
    bool ok = true;
    std::string message;  // "pic.bmp: colour table runs past the end of the file"

    static Status Ok() { return {}; }
    static Status Error(std::string text) { return {false, std::move(text)}; }
    explicit operator bool() const { return ok; }
};

}  // namespace pixmill
