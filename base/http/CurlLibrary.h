#pragma once
// libcurl, opened at the first transfer rather than with the program: a run's start (the
// shell loading the plug-in, before its first window is painted) does not wait for libcurl and
// its two dozen libraries (TLS, Kerberos, LDAP ...) to be mapped and relocated; the first
// download, on a worker thread, loads them. Only the calls BoundedGet makes are looked up.
//
// Threads: any thread may call Curl(), several at once; the library is opened and
// curl_global_init run exactly once, by the first caller, and kept for the process's life.

#include "base/result/Result.h"

#include <curl/curl.h>
#include <string>

namespace nimbora::base {

struct CurlLibrary {
    CURL* (*EasyInit)();
    void (*EasyCleanup)(CURL*);
    CURLcode (*EasySetopt)(CURL*, CURLoption, ...);
    CURLcode (*EasyGetinfo)(CURL*, CURLINFO, ...);
    const char* (*EasyStrerror)(CURLcode);
    curl_slist* (*SlistAppend)(curl_slist*, const char*);
    void (*SlistFreeAll)(curl_slist*);
    CURLM* (*MultiInit)();
    CURLMcode (*MultiCleanup)(CURLM*);
    CURLMcode (*MultiAddHandle)(CURLM*, CURL*);
    CURLMcode (*MultiRemoveHandle)(CURLM*, CURL*);
    CURLMcode (*MultiPerform)(CURLM*, int*);
    CURLMcode (*MultiPoll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*MultiWakeup)(CURLM*);
    CURLMsg* (*MultiInfoRead)(CURLM*, int*);
};

// The opened library (never null), or a failure saying why it could not be opened or started
// (the same text on every later call).
Result<const CurlLibrary*> Curl();

} // namespace nimbora::base
