#pragma once
// The modes the store's files and folders are made with: the user's alone, since the store
// holds the proxy's password.
//
// Threads: any thread; constants only.

namespace nimbora {

constexpr int kStoreFileMode = 0600;
constexpr int kStoreFolderMode = 0700;

} // namespace nimbora
