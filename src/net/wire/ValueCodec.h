#pragma once
// Encoding of values: a tag byte (ValueType) then the payload, little-endian.
//   null: -            bool: u8 0|1        byte: u8           int: i32          double: f64
//   string: u16 n, n bytes                 string[]: u16 n, n strings          int[]: u16 n, n i32
//   vec2: 2 f32        vec3: 3 f32         vec3[]: u16 n, n x 3 f32
//   hashtable: u16 n, n x (string key, value), keys strictly ascending      array: u16 n, n values
// Hashtables and arrays nest up to Limits::kMaxDepth.

#include "net/wire/Reader.h"
#include "net/wire/Value.h"
#include "net/wire/Writer.h"

namespace Net::ValueCodec {

void Write(Writer& w, const Value& value);
void WriteHashtable(Writer& w, const Hashtable& table);
void WriteArray(Writer& w, const ValueArray& array);

Value Read(Reader& r);
Hashtable ReadHashtable(Reader& r);
ValueArray ReadArray(Reader& r);

}  // namespace Net::ValueCodec
