// The median of a benchmark's samples: the middle one, the upper of the two
// middle ones for an even count; -1 when there are none.
#pragma once

#include <algorithm>
#include <vector>

namespace vln::bench {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace vln::bench
