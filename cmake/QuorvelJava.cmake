# The Java development kit the client embeds: javac 17 builds the jars
# (UseJava), jni.h comes from the same kit. libjvm is never linked: the client
# loads it at run time.
#
#   QUORVEL_JAVA_HOME          the kit's home
#   QUORVEL_JNI_INCLUDE_DIRS   its jni.h and jni_md.h
#   quorvel_jni(TARGET)        compiles TARGET against them

find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
include(UseJava)
set(CMAKE_JAVA_COMPILE_FLAGS --release 17 -encoding UTF-8 -Xlint:all -Werror)

get_filename_component(_quorvel_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
get_filename_component(_quorvel_java_bin "${_quorvel_javac}" DIRECTORY)
get_filename_component(QUORVEL_JAVA_HOME "${_quorvel_java_bin}" DIRECTORY)
find_path(QUORVEL_JNI_INCLUDE jni.h PATHS "${QUORVEL_JAVA_HOME}/include" NO_DEFAULT_PATH REQUIRED)
find_path(QUORVEL_JNI_MD_INCLUDE jni_md.h PATHS "${QUORVEL_JNI_INCLUDE}/linux" NO_DEFAULT_PATH REQUIRED)
set(QUORVEL_JNI_INCLUDE_DIRS ${QUORVEL_JNI_INCLUDE} ${QUORVEL_JNI_MD_INCLUDE})

find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(quorvel_jni target)
  target_include_directories(${target} SYSTEM PUBLIC ${QUORVEL_JNI_INCLUDE_DIRS})
endfunction()
