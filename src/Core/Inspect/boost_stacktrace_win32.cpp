// mingw-w64 has no compiled Boost.Stacktrace library to link, and the rest of the code base
// includes the headers in link mode: this file is that library. Frames are collected with
// RtlCaptureStackBackTrace and shown as module and address.
#define BOOST_STACKTRACE_INTERNAL_BUILD_LIBS
#include <boost/stacktrace/detail/frame_unwind.ipp>
#include <boost/stacktrace/safe_dump_to.hpp>
