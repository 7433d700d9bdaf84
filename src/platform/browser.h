#pragma once
// Opening a web address in the system's browser (the store page), behind an interface so the
// core never reaches for a device; the recording one notes what was asked, for tests.

#include <string>
#include <vector>

namespace halvo {

class Browser {
public:
    virtual ~Browser() = default;
    // Asks the system to show `url`; whether a browser came up is never reported back.
    virtual void openUrl(const std::string& url) = 0;
};

class RecordingBrowser : public Browser {
public:
    std::vector<std::string> opened;
    void openUrl(const std::string& url) override { opened.push_back(url); }
};

}  // namespace halvo
