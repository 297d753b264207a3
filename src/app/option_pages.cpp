/*
 * Defines what each of the six option pages shows and what happens when one is committed. It also
 * maps the volume slider through a logarithm. Each page's controls are a static OptionControl
 * array whose key indexes OptionSheet::values. OPTION_PAGE_TABLE pairs each array with an optional
 * adjust, run on the values read from the controls before they are stored, and an after_commit,
 * which calls into OptionSystem and answers whether Cancel becomes Close. Each OptionSystem member
 * used here is tested before it is called, so a sheet whose system is empty only stores values.
 */
#include "app/option_pages.h"

#include <cmath>
#include <cstdio>

#include "app/option_sheet.h"

namespace {

using enum OptionControlKind;

// Why a control is drawn disabled.
constexpr const char* WHY_VRAM_SIZE = "Set by the program: the picture is always drawn in 16 bits a dot.";
constexpr const char* WHY_VSYNC =
    "No effect here: the picture is never drawn in step with the host's vertical sync. Saved as VSYNC.";
constexpr const char* WHY_WINFD = "No effect here: the host drive never serves the floppy drives. Saved as WINFD.";
constexpr const char* WHY_LONGNAME = "Set in the configuration file (LONGNAME:1).";
constexpr const char* WHY_MOUSE_SCC2 =
    "Set in the configuration file (MOUSE:2) or with --set MOUSE=2: this page takes only the other two.";
constexpr const char* WHY_DDRAW = "No effect here: no window manager runs to grant full screen. Saved as DDRAW.";
// Index of the last FM_LABELS entry; option_sound_library_on compares the stored FM setting with
// it.
constexpr int FM_SOUND_LIBRARY = 4;
// These are positions in JOY0_LABELS and JOY1_LABELS: 0 is the first entry, 1 the keyboard, 2 the
// pad, 3 the extended pad.
constexpr int JOY_KEYBOARD = 1, JOY_PAD = 2, JOY_EXT_PAD = 3, JOY_NONE = 0;

const char* const CRT_LABELS[] = {"ノーマル", "X68000サイズ", "拡大しない", "全画面拡大"};
const char* const SPEED_LABELS[] = {"x1", "x2", "x3", "x4", "x8", "x1.5"};
const char* const AUTOSIZE_LABEL[] = {"windowsサイズ可変"};
const char* const FRAME_LABEL[] = {"55f/s"};
const char* const MINCLOCK_LABELS[] = {"10MHz", "5MHz"};
const char* const DDRAW_LABEL[] = {"DirectDraw"};
const char* const VRAM_SIZE_LABEL[] = {"VRAMサイズ (自動)"};
const char* const SEL15BPP_LABEL[] = {"15bpp選択/(16bpp時) ((R)速度に影響します）"};

// DirectDraw's full screen needs a window manager to grant it.
bool ddraw_acts_here(const OptionSheet& s) { return !s.sys.full_screen_possible || s.sys.full_screen_possible(); }

// After the labels, the fields are: lo, hi, disabled mask, applies, tooltip, acts_here. A check
// box takes 0..1, and a radio's hi is its last button's index, as CRT's four labels take 0..3. The
// DDRAW box is disabled only when ddraw_acts_here fails. VRAM_SIZE has bit 0 of its mask set, so
// it is always drawn disabled.
const OptionControl SCREEN_CONTROLS[] = {
    {OPT_CRT, Radio, CRT_LABELS, 0, 3},
    {OPT_SPEED, Radio, SPEED_LABELS, 0, 6},
    {OPT_AUTOSIZE, Check, AUTOSIZE_LABEL, 0, 1},
    {OPT_FRAME, Check, FRAME_LABEL, 0, 1},
    {OPT_MINCLOCK, Radio, MINCLOCK_LABELS, 0, 1},
    {OPT_DDRAW, Check, DDRAW_LABEL, 0, 1, 0, true, WHY_DDRAW, ddraw_acts_here},
    {OPT_VRAM_SIZE, Check, VRAM_SIZE_LABEL, 0, 1, 1, true, WHY_VRAM_SIZE},
    {OPT_SEL15BPP, Check, SEL15BPP_LABEL, 0, 1},
};

const char* const WAV_LABEL[] = {"ADPCMをWAVに割り当てる"};
const char* const PCM8_LABEL[] = {"pcm8"};
const char* const FMSAMPLE_LABELS[] = {"22050", "44100"};
const char* const FM_LABELS[] = {"無し", "OPL3 BLASTER (PCAT/PC98)", "OPL2 BLASTER (PCAT/PC98)",
                                 "PC9801-26/86(YM2203/2608)", "X68Sound"};
const char* const MIDI_LABEL[] = {"midi test"};

// FM's five labels take 0..4. FMVOL has no control here; commit_page stores it on its own for this
// page.
const OptionControl SOUND_CONTROLS[] = {
    {OPT_WAV, Check, WAV_LABEL, 0, 1},
    {OPT_FMPCM8, Check, PCM8_LABEL, 0, 1},
    {OPT_FMSAMPLE, Radio, FMSAMPLE_LABELS, 0, 1},
    {OPT_FM, Radio, FM_LABELS, 0, 4},
    {OPT_MIDI, Check, MIDI_LABEL, 0, 1},
};

const char* const VSYNC_LABEL[] = {"VSYNC待ちをしない"};
const char* const PRIORITY_LABEL[] = {"スプライト透過処理"};
const char* const GPRIORITY_LABEL[] = {"グラフィック透過処理"};
const char* const PAL_LABEL[] = {"毎フレームパレット更新"};
const char* const FPU_LABEL[] = {"FLOAT2.Xに内蔵FPUを使う(R)"};
const char* const WINFD_LABEL[] = {"WinDrvにFDを割り当てない(R)"};
const char* const WARNVIRUS_LABEL[] = {"ウイルスの疑いを警告する"};
const char* const LONGNAME_LABEL[] = {"windrvでlong file名を使う"};
const char* const EJECT_LABEL[] = {"Soft Eject有効"};
const char* const FDNUM_LABEL[] = {"フロッピー４ドライブ(R)"};
const char* const BACKG_LABEL[] = {"バックグラウンド動作"};

// PAL, WARNVIRUS and LONGNAME have applies false. Their values are still stored, but a change to
// them alone leaves changed false, so apply hooks do not run and Cancel does not turn into Close.
const OptionControl OTHER_CONTROLS[] = {
    {OPT_VSYNC, Check, VSYNC_LABEL, 0, 1, 1, true, WHY_VSYNC},
    {OPT_PRIORITY, Check, PRIORITY_LABEL, 0, 1},
    {OPT_GPRIORITY, Check, GPRIORITY_LABEL, 0, 1},
    {OPT_PAL, Check, PAL_LABEL, 0, 1, 0, false},
    {OPT_FPU, Check, FPU_LABEL, 0, 1},
    {OPT_WINFD, Check, WINFD_LABEL, 0, 1, 1, true, WHY_WINFD},
    {OPT_WARNVIRUS, Check, WARNVIRUS_LABEL, 0, 1, 0, false},
    {OPT_LONGNAME, Check, LONGNAME_LABEL, 0, 1, 1, false, WHY_LONGNAME},
    {OPT_EJECT, Check, EJECT_LABEL, 0, 1},
    {OPT_FDNUM, Check, FDNUM_LABEL, 0, 1},
    {OPT_BACKG, Check, BACKG_LABEL, 0, 1},
};

const char* const JOY0_LABELS[] = {"使用しない", "ｷｰﾎﾞｰﾄﾞｶｰｿﾙ +ZX", "2-4ボタンPAD1", "2-10ボタン拡張PAD1",
                                   "PC98 stick 1"};
const char* const JOY1_LABELS[] = {"使用しない", "ｷｰﾎﾞｰﾄﾞｶｰｿﾙ +ZX", "2-4ボタンPAD2", "2-10ボタン拡張PAD2",
                                   "PC98 stick 2"};
const char* const JOYOUT_LABELS[] = {"標準 ２ボタン",
                                     "標準 ３ボタン C=A+B",
                                     "標準 ４ボタン C=L+R X=U+D",
                                     "拡張 ４ボタン AB/CX バンク",
                                     "拡張 8ボタン　ABCXYZSM",
                                     "CUSTOM"};

// JOYOUT's six labels take 0..5, and each stick's five labels take 0..4.
const OptionControl STICK_CONTROLS[] = {
    {OPT_JOY0, Radio, JOY0_LABELS, 0, 4},
    {OPT_JOY1, Radio, JOY1_LABELS, 0, 4},
    {OPT_JOYOUT, Radio, JOYOUT_LABELS, 0, 5},
};

const char* const KEY_LABEL[] = {"キー割り込みem. (R)(JIS key配列)"};
const char* const IME_LABEL[] = {"IME,F10,ALTを無効化する"};
const char* const MOUSE_LABELS[] = {"マウスem iocs (R)", "マウスem SCC割り込み(R)", "マウスem SCC 2"};

// Only the first two buttons lie in range 0..1. Mask bit 2 draws the third button disabled, with
// WHY_MOUSE_SCC2 as its tooltip.
const OptionControl MOUSE_KEYBOARD_CONTROLS[] = {
    {OPT_KEY, Check, KEY_LABEL, 0, 1},
    {OPT_IME, Check, IME_LABEL, 0, 1},
    {OPT_MOUSE, Radio, MOUSE_LABELS, 0, 1, 1u << 2, true, WHY_MOUSE_SCC2},
};

const char* const TEXT_OFF[] = {"text off"};
const char* const GRAPH0_OFF[] = {"graph 0 off"};
const char* const GRAPH1_OFF[] = {"graph 1 off"};
const char* const GRAPH2_OFF[] = {"graph 2 off"};
const char* const GRAPH3_OFF[] = {"graph 3 off"};
const char* const SPRITE_OFF[] = {"sprite off"};
const char* const BG0_OFF[] = {"spr bg0 off"};
const char* const BG1_OFF[] = {"spr bg1 off"};
const char* const PERFORM_LABEL[] = {"Pentium TSC"};

const OptionControl DEBUG_CONTROLS[] = {
    {OPT_LAYER_TEXT, Check, TEXT_OFF, 0, 1},     {OPT_LAYER_GRAPH0, Check, GRAPH0_OFF, 0, 1},
    {OPT_LAYER_GRAPH1, Check, GRAPH1_OFF, 0, 1}, {OPT_LAYER_GRAPH2, Check, GRAPH2_OFF, 0, 1},
    {OPT_LAYER_GRAPH3, Check, GRAPH3_OFF, 0, 1}, {OPT_LAYER_SPRITE, Check, SPRITE_OFF, 0, 1},
    {OPT_LAYER_BG0, Check, BG0_OFF, 0, 1},       {OPT_LAYER_BG1, Check, BG1_OFF, 0, 1},
    {OPT_PERFORM, Check, PERFORM_LABEL, 0, 1},
};

// Runs a hook only when it is set, so an OptionSystem with empty members skips the call.
void call(const std::function<void()>& f) {
    if (f) f();
}

// relayout and ddraw_setup each follow only their own value changing. apply_settings runs when any
// applying control changed, and any such change turns Cancel into Close.
bool screen_commit(OptionSheet& s, const int* old, bool changed) {
    if (old[OPT_AUTOSIZE] != s.values[OPT_AUTOSIZE]) call(s.sys.relayout);
    if (old[OPT_DDRAW] != s.values[OPT_DDRAW]) call(s.sys.ddraw_setup);
    if (changed) call(s.sys.apply_settings);
    return changed;
}

// With no wave output the WAV box is forced off before storing; an unset counter leaves it as
// chosen.
void sound_adjust(OptionSheet& s) {
    if (s.sys.wave_device_count && s.sys.wave_device_count() == 0) s.values[OPT_WAV] = 0;
}

// Does nothing when no applying control changed. Otherwise it rechecks MIDI devices and selects
// the FM card with the new stored FM value. It answers true.
bool sound_commit(OptionSheet& s, const int*, bool changed) {
    if (!changed) return false;
    call(s.sys.midi_check_devices);
    if (s.sys.fmcard_select) s.sys.fmcard_select(s.values[OPT_FM]);
    return true;
}

// Warnings come back only when WARNVIRUS goes from 0 to nonzero. This is read from old and values,
// because WARNVIRUS does not count in changed.
bool other_commit(OptionSheet& s, const int* old, bool changed) {
    if (old[OPT_WARNVIRUS] == 0 && s.values[OPT_WARNVIRUS] != 0) call(s.sys.virus_warnings_back);
    return changed;
}

// Acts only when a counter is set and reports no joystick. Pad choices then fall back: JOY0 = 3
// becomes 1 (keyboard), and JOY1 = 2 becomes 0 (none). The PC98 stick (4) is kept.
void stick_adjust(OptionSheet& s) {
    if (!s.sys.joystick_count || s.sys.joystick_count() != 0) return;
    auto is_pad = [](int v) { return v == JOY_PAD || v == JOY_EXT_PAD; };
    if (is_pad(s.values[OPT_JOY0])) s.values[OPT_JOY0] = JOY_KEYBOARD;
    if (is_pad(s.values[OPT_JOY1])) s.values[OPT_JOY1] = JOY_NONE;
}

// Any applying change on the stick page probes the FM port again.
bool stick_commit(OptionSheet& s, const int*, bool changed) {
    if (changed) call(s.sys.joy_probe_fm_port);
    return changed;
}

// PERFORM is forced off when the counter check is unset or reports none.
void debug_adjust(OptionSheet& s) {
    if (!s.sys.has_perf_counter || !s.sys.has_perf_counter()) s.values[OPT_PERFORM] = 0;
}

// option_sheet_load_page also runs this when the page is opened, before reading values.
void mouse_keyboard_adjust(OptionSheet& s) { call(s.sys.kbd_detect_type); }

// For pages whose commit only stores: any applying change turns Cancel into Close.
bool changed_closes(OptionSheet&, const int*, bool changed) { return changed; }

}  // namespace

// The order matches OptionPageId. commit_page calls after_commit without a null test, so every
// entry needs one, while adjust may be null.
const OptionPage OPTION_PAGE_TABLE[OPTION_PAGES] = {
    {"画面", SCREEN_CONTROLS, nullptr, screen_commit},
    {"サウンド", SOUND_CONTROLS, sound_adjust, sound_commit},
    {"その他", OTHER_CONTROLS, nullptr, other_commit},
    {"STICK", STICK_CONTROLS, stick_adjust, stick_commit},
    {"マウス/キーボード", MOUSE_KEYBOARD_CONTROLS, mouse_keyboard_adjust, changed_closes},
    {"DEBUG", DEBUG_CONTROLS, debug_adjust, changed_closes},
};

// ~0u disables every button when the control cannot act here; otherwise it returns the control's
// own mask. DDRAW with no window manager gives ~0u, and VRAM_SIZE gives 1.
uint32_t option_control_disabled(const OptionSheet& s, const OptionControl& c) {
    return c.acts_here && !c.acts_here(s) ? ~0u : c.disabled;
}

// ln(65536) is about 11.09, so the slider runs 0..11090.
int opt_volume_position_max() { return static_cast<int>(std::log(65536.0) * 1000); }

// A volume of 256 gives ln 256 = 5.545, so position 5545. Values of 1 or less map to 0, which
// keeps log off zero and negatives.
int opt_volume_position(int fmvol) {
    return fmvol <= 1 ? 0 : static_cast<int>(std::log(static_cast<double>(fmvol)) * 1000);
}

// The inverse truncates: position 5545 gives exp(5.545) = 255.95, so 255. A round trip can
// therefore lose one, and position 0 gives 1.
int opt_volume_from_position(int position) { return static_cast<int>(std::exp(position / 1000.0)); }

// 32 bytes hold any int in decimal.
std::string opt_volume_text(int fmvol) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", fmvol);
    return text;
}

// Reads the stored FM setting, not the page copy, so choosing FM 4 on the page counts only once it
// is committed. An unbound FM is false.
bool option_sound_library_on(const OptionSheet& s) {
    return s.bind.var[OPT_FM] && *s.bind.var[OPT_FM] == FM_SOUND_LIBRARY;
}
