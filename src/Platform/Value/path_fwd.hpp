#pragma once
// std::filesystem::path declared, for headers that only pass paths by reference: <filesystem>
// alone is about 13,000 more preprocessed lines in every file that includes them. The standard
// library's own forward declaration serves where it ships one (libstdc++, on Linux and with
// MinGW); elsewhere the full header does. Whoever uses a path includes <filesystem> itself.
#if __has_include(<bits/fs_fwd.h>)
#include <bits/fs_fwd.h>
#else
#include <filesystem>
#endif
