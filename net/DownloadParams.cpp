#include "net/DownloadParams.h"

namespace nimbora {

TDownloadParams DownloadParams;

} // namespace nimbora
