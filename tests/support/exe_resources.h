#pragma once

// What a Windows program of ours must carry inside its .exe: the version
// resource with the project's version, the icon Explorer shows, and the
// manifest. Read back the way Explorer and the loader read them.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tintwell::testing {

// One string of the version resource's English (United Kingdom) table.
inline std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\080904B0\\") + name;
    if (!::VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

inline void ExpectWindowsResources(const std::filesystem::path& exe, const std::wstring& version) {
    const std::wstring path = exe.wstring();
    DWORD ignored = 0;
    std::vector<char> info(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(info.empty()) << exe << " has no version resource";
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    EXPECT_EQ(VersionString(info, L"ProductVersion"), version);
    EXPECT_EQ(VersionString(info, L"FileVersion"), version);
    EXPECT_EQ(VersionString(info, L"ProductName"), L"Tintwell");
    EXPECT_EQ(VersionString(info, L"OriginalFilename"), exe.filename().wstring());
    EXPECT_EQ(VersionString(info, L"LegalCopyright"), L"\u00A9 The Tintwell authors, MIT licence");
    EXPECT_FALSE(VersionString(info, L"FileDescription").empty());

    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    // Explorer shows the first icon group (RT_GROUP_ICON, 14); the loader reads manifest 1 (RT_MANIFEST, 24).
    EXPECT_NE(::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr) << exe << " has no icon";
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << exe << " has no manifest";
    const std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(module, found))),
                               ::SizeofResource(module, found));
    for (const char* part : {"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
                             "level=\"asInvoker\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(part), std::string::npos) << exe << "'s manifest lacks " << part;
    ::FreeLibrary(module);
}

}  // namespace tintwell::testing
