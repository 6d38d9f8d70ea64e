#include <Wendrake/Processor.h>

namespace Wendrake
{

template <typename T>
Processor<T>::~Processor() = default;

// The engine's binaries carry these instantiations, with their virtual tables and type
// information, for every consumer.
template class Processor<float>;
template class Processor<double>;

} // namespace Wendrake
