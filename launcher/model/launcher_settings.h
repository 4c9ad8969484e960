// The launcher's persistent settings: one flat record of ints, floats and
// fixed-size NUL-terminated texts holding every choice the user can make in
// the launcher, for every console the launcher serves. It is copied whole
// (into the model at start, from the host's baseline, back to the shell at
// the end) and changed in place by the model's functions. Per-player fields
// are arrays indexed by player 0..7 (player 1 first); field names follow the
// settings keys they persist as (`RewindDepth` is the key Rewind.Depth).
#pragma once

#include <cstdint>

#include "launcher/model/netplay_table.h"

constexpr int kLauncherMaxPlayers = 8;
constexpr int kLauncherBindings = 24;
constexpr int kLauncherHostShortcuts = 16;

struct LauncherSettings {
    int OutputMethod;
    int WindowScale;
    int Fullscreen;
    int IgnoreAspectRatio;
    int LinearFiltering;
    int Widescreen;
    int EnableAudio;
    int AudioFreq;
    int Volume;
    int SourceP[kLauncherMaxPlayers];
    // With a keyboard source: 1 when a free gamepad drives the player too.
    int KeyboardPadP[kLauncherMaxPlayers];
    int DeadzoneP[kLauncherMaxPlayers];  // [0] is Deadzone, [1] DeadzoneP2, ...
    int SkipLauncher;
    int Msu1Enabled;
    char Msu1Dir[512];
    int PortTypeP[kLauncherMaxPlayers];
    int DisplayAspect;
    int WindowWidth;
    int RendererIndex;
    int Supersampling;
    int AntiAliasing;
    int TextureFilter;
    int ScreenKind;
    int FrameInterpolation;
    int InterpFps;
    int HighQualitySpu;
    int SkipFmvs;
    int Language;
    char BiosPath[512];
    char CardPath[2][512];
    int HostCardSlot[2];
    char AudioDevice[128];
    char TpakRomPath[4][512];
    char TpakSavePath[4][512];
    int PakKind[4];
    int MouseMode;
    float MouseSensitivity;
    int MouseInvertX;
    int MouseInvertY;
    int MouseButtons[3];
    int IntegerScaling;
    int HdTextures;
    char HdTexturePack[512];
    int WidescreenCells;
    int AspectLock;
    char NetplayName[64];
    LaunchRecord NetplayLaunch;  // the last accepted netplay launch; cleared at start
    char GuidP[kLauncherMaxPlayers][40];
    float GyroSensitivity;
    int SharpFilter;
    int AffineSmoothing;
    char SolarPostalCode[16];
    char SolarCountry[8];
    int SolarSource;
    int SolarLevel;
    int SolarFullSun;
    int DisplayLayout;
    int Multitap;
    int MultitapAnalog;
    int AssistEnabled;
    int BindingsKey[kLauncherMaxPlayers][kLauncherBindings];
    int BindingsPad[kLauncherMaxPlayers][kLauncherBindings];
    int FastForwardSpeed;
    int HostShortcutsKey[kLauncherHostShortcuts];
    int HostShortcutsPad[kLauncherHostShortcuts];
    int RewindDepth;
    int RewindInterval;
    char IdentityName[64];
    char Shader[512];
    int FmvFilter;
    int VSync;
    int RomPatchEnabled;
    char RomPatchPath[512];
    char RomPatchSourcePath[512];
    char RomPatchSha1[41];
    char RomPatchCrc32[9];
    int RewindEnabled;
    int DiscIndex;
    int VirtualStylus;
    int FrameBlend;
    int RunAhead;
    char Renderer[64];
    int pad_slot[kLauncherMaxPlayers];
    int Scanlines;
    int ScanlineStrength;
    int NetplayMode;
    int InternalResolution;
    int ZapperMouse;
    int ZapperCrosshair;
    int RenderThread;
    int PresentThread;
    int SmoothMotion;
    int FastForwardToggle;
    int AutomaticQuality;
    int RecordReplay;
    char IdentityP[kLauncherMaxPlayers][65];
    char NameP[kLauncherMaxPlayers][64];
    char Msu1Pack[64];  // the record's last field; its last byte is always 0
};

// Which fields of two records differ, so that a caller writes back only what
// the user changed (a stored value the launcher merely normalised, such as a
// rewind depth settings.ini allows but the launcher's cycle does not offer,
// stays as the file had it). Bits of LauncherSettingsField.
enum LauncherSettingsField : uint32_t {
    kLsfWindowScale = 1u << 0,
    kLsfFullscreen = 1u << 1,
    kLsfLinearFiltering = 1u << 2,
    kLsfWidescreen = 1u << 3,
    kLsfWidescreenCells = 1u << 4,
    kLsfVolume = 1u << 5,
    kLsfAudioFreq = 1u << 6,
    kLsfSkipLauncher = 1u << 7,
    kLsfRewindEnabled = 1u << 8,
    kLsfRewindDepth = 1u << 9,
    kLsfRewindInterval = 1u << 10,
    kLsfPlayers = 1u << 11,  // any source, port type, dead zone or pad of players 1..8
};

uint32_t launcher_settings_changed_fields(const LauncherSettings *before,
                                          const LauncherSettings *after);
