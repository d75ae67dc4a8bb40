#pragma once

// Stand-in for the help dialog model until it lands: only the destructor through which the
// object factory deletes it. The factory creates none yet.
class ZVCHelpDlg {
public:
    virtual ~ZVCHelpDlg() = default;
};
