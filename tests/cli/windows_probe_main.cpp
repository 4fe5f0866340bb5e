// Reads back what Windows knows of a program, for the end-to-end runs under
// Wine:
//   kalvoran-windows-probe code-page        the console's output code page
//   kalvoran-windows-probe resources PROGRAM
//     its version information ("Name: value" lines), the number of icons
//     and its manifest, as Windows reads them from the file.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// With -1 as the length, the size includes the closing null. A text that needs 5 bytes gives size
// 6 and a string of 5; the null then lands on the string's own terminator. A failed size query
// gives 0 and an empty string.
std::string Utf8(const wchar_t* wide) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// The count travels as an integer that holds the address of the caller's int. Returning FALSE
// would end the enumeration after the first icon group.
BOOL CALLBACK CountIcon(HMODULE, LPCSTR, LPSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Missing version information is printed, not treated as failure; only a file that cannot be
// loaded gives 1.
int PrintResources(const char* program) {
  DWORD ignored = 0;
  std::vector<char> info(::GetFileVersionInfoSizeA(program, &ignored));
  if (info.empty() ||
      !::GetFileVersionInfoA(program, 0, static_cast<DWORD>(info.size()), info.data())) {
    std::printf("no version information\n");
  }
  for (const wchar_t* name :
       {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
        L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
    // Values are looked up in this one language and code page block only; a name not found there
    // prints no line.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040704B0\\") + name;
    // Will point into info, which therefore has to outlive its use.
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!info.empty() &&
        ::VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) {
      std::printf("%s: %s\n", Utf8(name).c_str(), Utf8(value).c_str());
    }
  }
  // Loaded as data, so none of the program's code runs.
  const HMODULE module = ::LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return 1;
  int icons = 0;
  ::EnumResourceNamesA(module, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, CountIcon,
                       reinterpret_cast<LONG_PTR>(&icons));
  std::printf("Icons: %d\n", icons);
  const HRSRC manifest = ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  if (manifest != nullptr) {
    const char* text = static_cast<const char*>(::LockResource(::LoadResource(module, manifest)));
    // The resource is not null-terminated text, so its length comes from SizeofResource.
    std::fwrite(text, 1, ::SizeofResource(module, manifest), stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "code-page") == 0) {
    std::printf("%u\n", ::GetConsoleOutputCP());
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "resources") == 0) return PrintResources(argv[2]);
  std::fputs("usage: kalvoran-windows-probe code-page | resources PROGRAM\n", stderr);
  // Differs from the 1 for a file that could not be loaded.
  return 2;
}
