#pragma once
// libmpg123, loaded at the first MPEG audio load instead of linked: the program then starts on a
// machine without it, and only that load fails. Only the MPEG decoder and its tests include this.
#include <mpg123.h>

#include <string>

// The functions the decoder calls, resolved once per loaded library.
struct YMpegLibrary {
    decltype(&mpg123_init) init = nullptr;
    decltype(&mpg123_new) create = nullptr;
    decltype(&mpg123_delete) destroy = nullptr;
    decltype(&mpg123_param) param = nullptr;
    decltype(&mpg123_format_none) formatNone = nullptr;
    decltype(&mpg123_format) format = nullptr;
    decltype(&mpg123_rates) rates = nullptr;
    decltype(&mpg123_replace_reader_handle) replaceReaderHandle = nullptr;
    decltype(&mpg123_set_filesize) setFilesize = nullptr;
    decltype(&mpg123_open_handle) openHandle = nullptr;
    decltype(&mpg123_getformat) getFormat = nullptr;
    decltype(&mpg123_info2) info2 = nullptr;
    decltype(&mpg123_read) read = nullptr;
};

// The library, loaded and initialised at the first call; any thread. Throws "MPEG audio needs
// libmpg123." when it cannot be loaded or lacks a function, and tries again at the next call.
const YMpegLibrary& YMpegGetLibrary();

// Tests: the file dlopen is given (empty: the system's libmpg123.so.0). A library already loaded
// is forgotten (not unloaded: a decoder on another thread may still use it), so the next call
// loads this one.
void YMpegSetLibraryFile(const std::string& file);
