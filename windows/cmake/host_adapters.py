#!/usr/bin/env python3
"""Writes the two adapters of every host interface from the host library's IDL.

  Com<I>     the C++ host interface host::I over a COM ::I (what the component
             calls when its host objects live behind COM)
  Object<I>  a COM ::I over a C++ host::I (how a host in C++ hands its objects
             to a component over COM)

The IDL is the one list of members; the C++ interfaces in component/host name
the same members with the same argument order, so a member added to both is
adapted without an edit here. Usage: host_adapters.py <idl> <output.inc>
"""
import re
import sys

SKIP = {"IKernelInformation", "IDDDataModel"}  # implemented by the component itself

# IDL type -> (C++ argument type, C++ result type)
SCALARS = {
    "BSTR": ("std::string_view", "std::string"),
    "long": ("std::int32_t", "std::int32_t"),
    "short": ("std::int16_t", "std::int16_t"),
    "VARIANT_BOOL": ("bool", "bool"),
    "VARIANT": ("const host::Variant&", "host::Variant"),
    "double": ("double", "double"),
    "unsigned char": ("std::uint8_t", "std::uint8_t"),
}


def parse(idl):
    interfaces = []
    for match in re.finditer(r"interface (\w+) : IDispatch \{(.*?)\}", idl, re.S):
        name, body = match.group(1), match.group(2)
        if name in SKIP:
            continue
        members = []
        for decl in re.findall(r"([^;]*?\([^;]*?\));", body, re.S):
            decl = " ".join(decl.split())
            kind = "method"
            m = re.match(r"\[(propget|propput|propputref)\] (.*)", decl)
            if m:
                kind, decl = m.group(1), m.group(2)
            m = re.match(r"HRESULT (\w+)\((.*)\)$", decl)
            if not m:
                raise SystemExit(f"{name}: cannot read the member {decl!r}")
            member, params = m.group(1), m.group(2).strip()
            args, result = [], None
            for p in [x.strip() for x in re.split(r",(?![^\[]*\])", params)] if params else []:
                pm = re.match(r"\[([^\]]*)\] (.+?)\s*(\**)\s*(\w+)$", p)
                attrs, base, stars, pname = pm.group(1), pm.group(2), pm.group(3), pm.group(4)
                if "retval" in attrs:
                    result = (base, len(stars))
                else:
                    args.append((base, len(stars), pname))
            members.append((kind, member, args, result))
        interfaces.append((name, members))
    return interfaces


def is_interface(base):
    return base not in SCALARS


def cpp_arg(base):
    if base == "IDispatch":
        return "const host::Ptr<host::IObject>&"
    if is_interface(base):
        return f"const host::Ptr<host::{base}>&"
    return SCALARS[base][0]


def cpp_result(result):
    if result is None:
        return "void"
    base = result[0]
    if base == "IDispatch":
        return "host::Ptr<host::IObject>"
    if is_interface(base):
        return f"host::Ptr<host::{base}>"
    return SCALARS[base][1]


def com_name(kind, member):
    return {"propget": "get_", "propput": "put_", "propputref": "putref_"}.get(kind, "") + member


def wrapper(name, members):
    out = [f"class Com{name} final : public Held, public host::{name} {{",
           "public:",
           f"    explicit Com{name}(::{name}* object) : object_(object) {{ object_->AddRef(); }}",
           "    IUnknown* unknown() const override { return object_.get(); }",
           f"    void* View(host::ClassId id) noexcept override {{ return host::ViewOf<host::{name}>(*this, id); }}"]
    for kind, member, args, result in members:
        params = ", ".join(f"{cpp_arg(b)} {n}" for b, _, n in args)
        body, call = [], []
        for base, _, n in args:
            if base == "BSTR":
                body.append(f"        const BstrArg {n}_(ToBstr({n}));")
                call.append(f"{n}_.text")
            elif base == "VARIANT":
                body.append(f"        const VariantArg {n}_({n});")
                call.append(f"{n}_.value")
            elif base == "VARIANT_BOOL":
                call.append(f"{n} ? VARIANT_TRUE : VARIANT_FALSE")
            elif base == "long":
                call.append(f"static_cast<LONG>({n})")
            elif base == "IDispatch":
                body.append(f"        const auto {n}_ = UnwrapAs<IDispatch>({n});")
                call.append(f"{n}_.get()")
            elif is_interface(base):
                body.append(f"        const auto {n}_ = UnwrapAs<::{base}>({n});")
                call.append(f"{n}_.get()")
            else:
                call.append(n)
        ret = "void"
        if result:
            base = result[0]
            ret = cpp_result(result)
            if base == "BSTR":
                body.append("        BstrArg result{nullptr};")
                call.append("&result.text")
            elif base == "VARIANT":
                body.append("        VariantArg result;")
                call.append("&result.value")
            elif is_interface(base):
                body.append(f"        ComPtr<::{base}> result;")
                call.append("result.out()")
            else:
                ctype = {"long": "LONG", "short": "SHORT", "VARIANT_BOOL": "VARIANT_BOOL",
                         "double": "double", "unsigned char": "BYTE"}[base]
                body.append(f"        {ctype} result{{}};")
                call.append("&result")
        body.append(f"        Check(object_->{com_name(kind, member)}({', '.join(call)}), \"{name}.{member}\");")
        if result:
            base = result[0]
            if base == "BSTR":
                body.append("        return ToUtf8(result.text);")
            elif base == "VARIANT":
                body.append("        return FromVariant(result.value);")
            elif base == "VARIANT_BOOL":
                body.append("        return result != VARIANT_FALSE;")
            elif base == "IDispatch":
                body.append("        return Wrap(result.get());")
            elif is_interface(base):
                body.append(f"        return std::dynamic_pointer_cast<host::{base}>(Wrap(result.get()));")
            else:
                body.append("        return result;")
        out.append(f"    {ret} {member}({params}) override {{")
        out += body
        out.append("    }")
    out += ["private:", f"    ComPtr<::{name}> object_;", "};", ""]
    return out


def com_object(name, members):
    out = [f"class Object{name} final : public HostObject<::{name}, host::{name}> {{",
           "public:",
           "    using HostObject::HostObject;"]
    for kind, member, args, result in members:
        params, call, pre = [], [], []
        for base, stars, n in args:
            ctype = {"BSTR": "BSTR", "long": "LONG", "short": "SHORT", "VARIANT_BOOL": "VARIANT_BOOL",
                     "VARIANT": "VARIANT", "double": "double", "unsigned char": "BYTE"}.get(base, f"::{base}*")
            params.append(f"{ctype} {n}")
            if base == "BSTR":
                pre.append(f"            const std::string {n}_ = ToUtf8({n});")
                call.append(f"{n}_")
            elif base == "VARIANT":
                call.append(f"FromVariant({n})")
            elif base == "VARIANT_BOOL":
                call.append(f"{n} != VARIANT_FALSE")
            elif base == "IDispatch":
                call.append(f"Wrap({n})")
            elif is_interface(base):
                call.append(f"std::dynamic_pointer_cast<host::{base}>(Wrap({n}))")
            else:
                call.append(n)
        invoke = f"object_->{member}({', '.join(call)})"
        if result:
            base = result[0]
            ctype = {"BSTR": "BSTR", "long": "LONG", "short": "SHORT", "VARIANT_BOOL": "VARIANT_BOOL",
                     "VARIANT": "VARIANT", "double": "double", "unsigned char": "BYTE"}.get(base, f"::{base}*")
            params.append(f"{ctype}* result")
            if base == "BSTR":
                store = f"*result = ToBstr({invoke});"
            elif base == "VARIANT":
                store = f"ToVariant({invoke}, result);"
            elif base == "VARIANT_BOOL":
                store = f"*result = {invoke} ? VARIANT_TRUE : VARIANT_FALSE;"
            elif base == "IDispatch":
                store = f"*result = static_cast<IDispatch*>(Unwrap({invoke}, IID_IDispatch));"
            elif is_interface(base):
                store = f"*result = static_cast<::{base}*>(Unwrap({invoke}, __uuidof(::{base})));"
            else:
                store = f"*result = {invoke};"
            head = ["        if (!result) return E_POINTER;", "        *result = {};"] if base != "VARIANT" else [
                "        if (!result) return E_POINTER;", "        VariantInit(result);"]
        else:
            store, head = f"{invoke};", []
        out.append(f"    HRESULT STDMETHODCALLTYPE {com_name(kind, member)}({', '.join(params)}) override {{")
        out += head
        out.append("        return Guarded([&] {")
        out += pre
        out.append(f"            {store}")
        out.append("        });")
        out.append("    }")
    out += ["};", ""]
    return out


def main():
    idl = open(sys.argv[1]).read()
    lines = ["// Generated from " + sys.argv[1] + " by host_adapters.py; do not edit."]
    for name, members in parse(idl):
        if name in SKIP:
            continue
        lines += wrapper(name, members) + com_object(name, members)
        lines += [f"template <>", f"struct Adapters<host::{name}> {{", f"    using Com = ::{name};",
                  f"    using CppOverCom = Com{name};", f"    using ComOverCpp = Object{name};", "};", ""]
    text = "\n".join(lines) + "\n"
    try:
        if open(sys.argv[2]).read() == text:
            return
    except OSError:
        pass
    open(sys.argv[2], "w").write(text)


main()
