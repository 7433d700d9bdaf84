#pragma once
// The system browser through SDL.

#include <iosfwd>

#include "platform/browser.h"

namespace halvo {

class SdlBrowser : public Browser {
public:
    // A failure to open is said on `debug` (the debug console) and nowhere else.
    explicit SdlBrowser(std::ostream* debug = nullptr) : debug_(debug) {}
    void openUrl(const std::string& url) override;

private:
    std::ostream* debug_;
};

}  // namespace halvo
