// Prints the access list of a registry key as Windows reports it (RegGetKeySecurity), or
// of a security descriptor given in SDDL as Windows reads it, one entry a line:
//   protected yes|no
//   allow|deny <SID> 0x<rights> [inherited] [container-inherit] [object-inherit]
// The entries keep their order. Used by the installer check to compare the rights the
// installer gives the settings key with the rights the key has.
//   key_security_probe --key HKLM\Software\...      (the 64-bit view)
//   key_security_probe --sddl "D:P(A;;KA;;;SY)..."

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

// After windows.h, whose types it uses.
#include <sddl.h>

#include "platform/win32/win32_text.h"

namespace {

using tavrel::win32::toUtf8;
using tavrel::win32::toWide;

// Windows allocates the text, so it is copied into a string before LocalFree releases it. A SID
// that cannot be converted yields a placeholder, and the entry's line is still printed.
std::string sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) {
        return "(unreadable)";
    }
    std::string result = toUtf8(text);
    LocalFree(text);
    return result;
}

// Prints the descriptor and returns the program's exit status. The caller keeps ownership: the
// list and the SIDs read here point into the descriptor, so it has to stay alive until this
// returns. For "D:P(A;;KA;;;SY)" the output is "protected yes" and then "allow S-1-5-18
// 0x000f003f".
int printDescriptor(PSECURITY_DESCRIPTOR descriptor) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted)) {
        std::fprintf(stderr, "key_security_probe: no access list (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("protected %s\n", (control & SE_DACL_PROTECTED) != 0 ? "yes" : "no");
    // A missing or null list grants everyone full access, whereas an empty one grants nobody
    // anything. The first prints no-dacl; the second prints no line after the protected one.
    if (!present || acl == nullptr) {
        std::printf("no-dacl\n");
        return 0;
    }
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(acl, i, &entry)) {
            return 1;
        }
        // Each entry begins with an ACE_HEADER, and its type tells which structure the entry
        // really is. Types other than plain allow and deny are not taken apart; they print as
        // "other - 0x00000000" plus their flags, so the number of lines still matches the list.
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        const char* kind = "other";
        PSID sid = nullptr;
        ACCESS_MASK mask = 0;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
            kind = "allow";
            // SidStart is only the first part of a SID of variable length that runs on past the
            // structure, so its address is passed on, not its value.
            sid = &ace->SidStart;
            mask = ace->Mask;
        } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
            auto* ace = static_cast<ACCESS_DENIED_ACE*>(entry);
            kind = "deny";
            sid = &ace->SidStart;
            mask = ace->Mask;
        }
        // Each word brings its own leading space, so an entry without flags ends right after the
        // mask.
        std::string flags;
        if ((header->AceFlags & INHERITED_ACE) != 0) {
            flags += " inherited";
        }
        if ((header->AceFlags & CONTAINER_INHERIT_ACE) != 0) {
            flags += " container-inherit";
        }
        if ((header->AceFlags & OBJECT_INHERIT_ACE) != 0) {
            flags += " object-inherit";
        }
        std::printf("%s %s 0x%08lx%s\n", kind, sid != nullptr ? sidText(sid).c_str() : "-",
                    static_cast<unsigned long>(mask), flags.c_str());
    }
    return 0;
}

int printKey(const std::string& name) {
    // The first backslash ends the root: "HKLM\Software\X" splits into "HKLM" and "Software\X".
    // Without one, the whole name is the root and the path is empty, which opens the root key
    // itself.
    const auto separator = name.find('\\');
    const std::string root = name.substr(0, separator);
    HKEY rootKey = nullptr;
    if (root == "HKLM" || root == "HKEY_LOCAL_MACHINE") {
        rootKey = HKEY_LOCAL_MACHINE;
    } else if (root == "HKCU" || root == "HKEY_CURRENT_USER") {
        rootKey = HKEY_CURRENT_USER;
    } else {
        std::fprintf(stderr, "key_security_probe: unknown root %s\n", root.c_str());
        return 2;
    }
    const auto path = toWide(separator == std::string::npos ? "" : name.substr(separator + 1));
    HKEY key = nullptr;
    // READ_CONTROL is the right needed to read the access list, so no access to the key's values
    // is requested. KEY_WOW64_64KEY selects the 64-bit view even in a 32-bit build.
    LSTATUS status = RegOpenKeyExW(rootKey, path->c_str(), 0, READ_CONTROL | KEY_WOW64_64KEY, &key);
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "key_security_probe: cannot open %s (error %ld)\n", name.c_str(),
                     static_cast<long>(status));
        return 1;
    }
    const SECURITY_INFORMATION wanted = DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    // This call only asks for the size, so its status is not looked at; the second call, with the
    // buffer, is the one whose status counts.
    RegGetKeySecurity(key, wanted, nullptr, &size);
    std::vector<unsigned char> buffer(size == 0 ? 1 : size);
    status = RegGetKeySecurity(key, wanted, buffer.data(), &size);
    // Closed before the status is checked, so the handle is released on both paths.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "key_security_probe: no security of %s (error %ld)\n", name.c_str(),
                     static_cast<long>(status));
        return 1;
    }
    return printDescriptor(buffer.data());
}

int printSddl(const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const auto wide = toWide(sddl);
    if (!wide || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                     wide->c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        std::fprintf(stderr, "key_security_probe: not a valid descriptor: %s (error %lu)\n",
                     sddl.c_str(), GetLastError());
        return 1;
    }
    // The status is kept so that the descriptor, which the conversion allocated, is freed only
    // after printing has finished with it.
    const int status = printDescriptor(descriptor);
    LocalFree(descriptor);
    return status;
}

}  // namespace

// Exit status 0 means the list was printed, 1 that it could not be read or converted, and 2 a
// wrong command line or an unknown root key.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--key") {
        return printKey(argv[2]);
    }
    if (argc == 3 && std::string(argv[1]) == "--sddl") {
        return printSddl(argv[2]);
    }
    std::fprintf(stderr, "usage: key_security_probe --key KEY | --sddl DESCRIPTOR\n");
    return 2;
}
