// Preloaded into a program under test: counts the threads it starts and
// writes the count to the file named by KALVORAN_TEST_THREAD_COUNT when the
// program ends.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> started{0};

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

__attribute__((destructor)) void WriteCount() {
  const char* path = std::getenv("KALVORAN_TEST_THREAD_COUNT");
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  std::fprintf(file, "%d\n", started.load());
  std::fclose(file);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*run)(void*), void* argument) {
  static const auto create = reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
  const int result = create(thread, attributes, run, argument);
  if (result == 0) ++started;
  return result;
}
