#pragma once

class QApplication;

namespace app {

// What the program sets up first, before any window: a write past a
// file-size limit fails (EFBIG) and is reported as every failed write is,
// instead of ending the program; fonts and translations every window relies
// on: "黑体", "SimHei", "宋体" and "SimSun" resolve to the installed CJK font,
// and Qt's own buttons and dialogs speak Chinese.
void setUpApplication(QApplication& app);

}  // namespace app
