// The English build's language line, for test programs that link no language unit.
#include "net/AcceptLanguage.h"

namespace nimbora {

const char* const AcceptLanguageLine = "Accept-Language: en\r\n";

} // namespace nimbora
