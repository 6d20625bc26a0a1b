// A table slot whose service is not built yet: it answers as a failure (0, null or nothing), so
// that every slot of a table is callable from the start. Each use is marked as a placeholder.
#ifndef VELMAR_SHARED_UNBUILT_SERVICE_H
#define VELMAR_SHARED_UNBUILT_SERVICE_H

template <class Slot>
struct Unbuilt;
template <class Result, class... Arguments>
struct Unbuilt<Result (*)(Arguments...)> {
  static Result Answer(Arguments...) { return Result(); }
};

template <class Slot>
constexpr Slot kUnbuilt = &Unbuilt<Slot>::Answer;

#endif
