#pragma once

// Command numbers of the menu, the tool bar and the view manager's handlers (any thread; constants).
inline constexpr unsigned CM_CHOOSEPAL = 10;   // "設定(&D)"
inline constexpr unsigned CM_ABST = 11;        // "拡大(&Z)"
inline constexpr unsigned CM_FILENEW = 14;     // "全体図(&A)"
inline constexpr unsigned CM_LDVIEW = 15;      // "計算領域の読込み(&R)"
inline constexpr unsigned CM_PALETTELD = 16;   // "パレットの読込み(&O)"
inline constexpr unsigned CM_HELPINDEX = 20;   // "ﾍﾙﾌﾟ(&W)"
inline constexpr unsigned CM_ANIMATION = 21;   // "Palette Animation1"
inline constexpr unsigned CM_ANIMATIONN = 22;  // "Palette Animation2"
inline constexpr unsigned CM_BMPSAVE = 23;     // "画像の保存(&B)"
inline constexpr unsigned CM_PALETTESV = 24;   // "パレットの保存(&P)"
inline constexpr unsigned CM_SVVIEW = 25;      // "計算領域の保存(&S)"
inline constexpr unsigned CM_ON3D = 26;        // "ｸｫｰﾀｰﾋﾞｭｰ(&I)"
inline constexpr unsigned CM_CANCEL = 28;      // "計算取消(&I)"
inline constexpr unsigned CM_ABOUT = 29;       // "ﾊﾞｰｼﾞｮﾝ情報(&A)"
