#pragma once

class QApplication;

namespace app {

// Fonts and translations every window relies on: "黑体", "SimHei", "宋体"
// and "SimSun" resolve to the installed CJK font, and Qt's own buttons and
// dialogs speak Chinese.
void setUpApplication(QApplication& app);

}  // namespace app
