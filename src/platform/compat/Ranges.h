// std::views::filter, or a small forward-only fallback where the library has no ranges yet (older
// libc++). The fallback is enough for what the game does with it: iterate once, in order.
#pragma once
#include <iterator>
#include <utility>
#include <version>
#if defined(__cpp_lib_ranges)
#include <ranges>
#endif

namespace eng::compat {

template <class Range, class Pred>
class FilterView {
 public:
  using BaseIterator = decltype(std::begin(std::declval<Range&>()));
  using BaseSentinel = decltype(std::end(std::declval<Range&>()));

  class iterator {
   public:
    using value_type = typename std::iterator_traits<BaseIterator>::value_type;
    using reference = typename std::iterator_traits<BaseIterator>::reference;
    using difference_type = typename std::iterator_traits<BaseIterator>::difference_type;
    using iterator_category = std::forward_iterator_tag;

    iterator() = default;
    iterator(BaseIterator at, BaseSentinel end, const Pred* pred) : at_(at), end_(end), pred_(pred) { skip(); }
    reference operator*() const { return *at_; }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }
    friend bool operator!=(const iterator& a, const iterator& b) { return !(a == b); }

   private:
    void skip() {
      while (at_ != end_ && !(*pred_)(*at_)) ++at_;
    }
    BaseIterator at_{};
    BaseSentinel end_{};
    const Pred* pred_ = nullptr;
  };

  FilterView(Range& range, Pred pred) : range_(&range), pred_(std::move(pred)) {}
  iterator begin() const { return iterator(std::begin(*range_), std::end(*range_), &pred_); }
  iterator end() const { return iterator(std::end(*range_), std::end(*range_), &pred_); }

 private:
  Range* range_;
  Pred pred_;
};

// The elements of `range` for which `pred` holds, lazily.
template <class Range, class Pred>
auto filter(Range& range, Pred pred) {
#if defined(__cpp_lib_ranges)
  return std::views::filter(range, std::move(pred));
#else
  return FilterView<Range, Pred>(range, std::move(pred));
#endif
}

}  // namespace eng::compat
