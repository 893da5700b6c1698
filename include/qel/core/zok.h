#ifndef QEL_CORE_ZOK_H
#define QEL_CORE_ZOK_H

namespace qel {
namespace util {

class ZOK {
public:
	~ZOK();
};

} // namespace util
} // namespace qel

#endif
