// The texts of the graphics device's start-up failure codes that the window and the renderer both report.
#include "vlclient/shell/DeviceErrorText.h"

// Maps a failure code to fixed English text with its line breaks already in place, for callers
// that add codes and a fallback of their own. The result points to a string literal, so nobody
// frees it and it stays valid for the whole run.
const char* DeviceErrorText(int32_t code)
{
    // The codes have their top bit set, so as int32_t they are negative; the cast makes them equal
    // the unsigned labels, which would otherwise not fit the switch's type.
    switch (static_cast<uint32_t>(code)) {
    case 0x82000001u:
        return "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
               "correctly installed on your\nsystem.";
    case 0x82000003u:
        return "Could not find any compatible Direct3D\ndevices.";
    case 0x82000004u:
        return "Vorlane cannot run in a desktop\nwindow with the current display settings.\nPlease change "
               "your "
               "desktop settings to a\n16- or 32-bit display mode and re-run\nVorlane.";
    case 0x82000005u:
        return "No hardware-accelerated Direct3D devices\nwere found.";
    case 0x82000006u:
        return "Vorlane requires functionality that is\nnot available on your Direct3D "
               "hardware\naccelerator.";
    case 0x82000008u:
        return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop "
               "display "
               "settings.\nPlease change your desktop settings to a\n16- or 32-bit display mode and re-run\n"
               "Vorlane.";
    case 0x8200000Au:
        return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    case 0x8200000Bu:
        return "Could not reset the Direct3D device.";
    default:
        // Null tells the caller to look among its own codes.
        return nullptr;
    }
}
