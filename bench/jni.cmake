# The JNI bridge's cost per call on a JVM started by the benchmark; only where a JDK was found.
if(TARGET engine_app_jni)
  get_property(jni_classes GLOBAL PROPERTY QUINDREL_JNI_CLASSES)
  add_executable(bench_jni ${CMAKE_CURRENT_LIST_DIR}/bench_jni.cpp)
  target_link_libraries(bench_jni PRIVATE engine_app_jni JNI::JVM benchmark::benchmark_main)
  target_compile_definitions(bench_jni PRIVATE QUINDREL_JNI_CLASSES="${jni_classes}")
  add_dependencies(bench_jni android_stand_ins)
  add_dependencies(benchmarks bench_jni)
endif()
