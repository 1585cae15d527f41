#!/usr/bin/env python3
"""Writes the C++ registration tables of the Java natives from natives.tsv.

usage: gen_natives.py TABLE OUTPUT SOURCE...

Every row names the file that defines its native (relative to the table's
folder), one of the SOURCE files, which must spell out the row's JNI function
name (the long form, with the descriptor). The build stops, naming the rows,
when a row's file is not one of the SOURCE files, when the file does not spell
the row's function (saying which file does, if one does), or when a file holds
natives of another class than the one it is named after (J<Class>.cpp, one
file per Java class). Each row is registered through a trampoline that counts
its calls (noteNativeCall), so a run can tell which natives its suites reached.
Beside OUTPUT goes the same name with ".txt": one line a row, tab-separated
index, class, method and descriptor (read by check_native_calls.py).
"""
import os
import re
import sys

PACKAGE = "com/orvik/quorvel/"
JNI_TYPES = {"Z": "jboolean", "B": "jbyte", "C": "jchar", "S": "jshort", "I": "jint", "J": "jlong",
             "F": "jfloat", "D": "jdouble", "V": "void"}


def mangle(text):
    out = []
    for ch in text:
        if ch == "/":
            out.append("_")
        elif ch == "_":
            out.append("_1")
        elif ch == ";":
            out.append("_2")
        elif ch == "[":
            out.append("_3")
        elif ch.isascii() and ch.isalnum():
            out.append(ch)
        else:
            out.append("_0%04x" % ord(ch))
    return "".join(out)


def jni_name(cls, method, descriptor):
    args = descriptor[1:descriptor.index(")")]
    return "Java_" + mangle(PACKAGE + cls) + "_" + mangle(method) + "__" + mangle(args)


def split_args(descriptor):
    args, i = [], 1
    while descriptor[i] != ")":
        start = i
        while descriptor[i] == "[":
            i += 1
        if descriptor[i] == "L":
            i = descriptor.index(";", i)
        i += 1
        args.append(descriptor[start:i])
    return args, descriptor[i + 1:]


def c_type(t):
    if t.startswith("["):
        return {"[Z": "jbooleanArray", "[B": "jbyteArray", "[C": "jcharArray", "[S": "jshortArray",
                "[I": "jintArray", "[J": "jlongArray", "[F": "jfloatArray", "[D": "jdoubleArray"}.get(t, "jobjectArray")
    if t == "Ljava/lang/String;":
        return "jstring"
    if t.startswith("L"):
        return "jobject"
    return JNI_TYPES[t]


def read_rows(table):
    rows, faults = [], []
    for number, line in enumerate(open(table, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 5:
            faults.append("%s:%d: %d fields, not 5 (class, method, descriptor, static, file)" % (table, number, len(fields)))
            continue
        cls, method, descriptor, static, path = fields
        rows.append((cls, method, descriptor, static == "1", path))
    return rows, faults


def file_faults(table, rows, sources):
    """What is wrong with the rows' files: each row's function must be in the
    file its row names, a SOURCE file, named after the row's class."""
    base = os.path.dirname(os.path.abspath(table))
    spelled = {}
    for path in sources:
        text = open(path, encoding="utf-8").read()
        spelled[os.path.realpath(path)] = set(re.findall(r"\b(Java_com_orvik_quorvel_\w+)\b", text))
    faults, classes_of = [], {}
    for cls, method, descriptor, static, path in rows:
        row = PACKAGE + "%s.%s%s" % (cls, method, descriptor)
        name = jni_name(cls, method, descriptor)
        where = os.path.realpath(os.path.join(base, path))
        classes_of.setdefault(path, set()).add(cls)
        if where not in spelled:
            faults.append("%s: its file %s is not one of the natives' sources" % (row, path))
        elif name not in spelled[where]:
            others = sorted(os.path.relpath(f, base) for f, names in spelled.items() if name in names)
            faults.append("%s: not defined in %s%s" % (row, path, " (but in %s)" % ", ".join(others) if others else ""))
        if os.path.basename(path) != "J%s.cpp" % cls.split("/")[-1]:
            faults.append("%s: its file %s is not named after the class (J%s.cpp)" % (row, path, cls.split("/")[-1]))
    for path, classes in sorted(classes_of.items()):
        if len(classes) > 1:
            faults.append("%s holds the natives of more than one class: %s" % (path, ", ".join(sorted(classes))))
    return faults


def main():
    table, output, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    rows, faults = read_rows(table)
    faults += file_faults(table, rows, sources)
    if faults:
        sys.exit("natives.tsv: rows the natives' files do not match:\n  " + "\n  ".join(faults))
    rows = [(cls, method, descriptor, static) for cls, method, descriptor, static, _ in rows]

    out = ["// Written by gen_natives.py from natives.tsv; do not edit.",
           '#include "application/java/native_table.h"', "", 'extern "C" {']
    declared = set()
    for cls, method, descriptor, static in rows:
        name = jni_name(cls, method, descriptor)
        if name in declared:
            continue
        declared.add(name)
        args, ret = split_args(descriptor)
        params = ["JNIEnv*", "jclass" if static else "jobject"] + [c_type(a) for a in args]
        out.append("JNIEXPORT %s JNICALL %s(%s);" % (c_type(ret), name, ", ".join(params)))
    out += ["}", "", "namespace {", ""]
    for index, (cls, method, descriptor, static) in enumerate(rows):
        args, ret = split_args(descriptor)
        params = ["JNIEnv* env", ("jclass" if static else "jobject") + " self"]
        params += ["%s a%d" % (c_type(a), i) for i, a in enumerate(args)]
        call = ", ".join(["env", "self"] + ["a%d" % i for i in range(len(args))])
        out.append("%s counted_%d(%s) { noteNativeCall(%d); return %s(%s); }"
                   % (c_type(ret), index, ", ".join(params), index, jni_name(cls, method, descriptor), call))
    out += ["", "}  // namespace", "", "std::atomic<uint32_t> gNativeRowCalls[%d];" % len(rows), "",
            "const NativeRow kNativeRows[] = {"]
    for index, (cls, method, descriptor, static) in enumerate(rows):
        out.append('    {"%s%s", "%s", "%s", %s, reinterpret_cast<void*>(&counted_%d)},'
                   % (PACKAGE, cls, method, descriptor, "true" if static else "false", index))
    out += ["};", "const size_t kNativeRowCount = sizeof(kNativeRows) / sizeof(kNativeRows[0]);", ""]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    listing = re.sub(r"\.cpp$", "", output) + ".txt"
    with open(listing, "w", encoding="utf-8") as f:
        for index, (cls, method, descriptor, static) in enumerate(rows):
            f.write("%d\t%s%s\t%s\t%s\n" % (index, PACKAGE, cls, method, descriptor))


if __name__ == "__main__":
    main()
