// _zoracat: the extension module of the zoracat Python package.
//
// A thin binding of the handle interface and the sensor registry of the
// shared libzoracat: names, records and arrays are exactly what those calls
// give, turned into Python values; every failure becomes the exception of
// its status, with the interface's message, path and line.  Every call that
// reads files or looks something up runs without the GIL, so Python threads
// share one root as C threads do.  The Python classes (Product, Sensor, the
// exceptions) come from zoracat._types.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <structmember.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zoracat.h"

namespace py = pybind11;

namespace {

// ---- Python values of C texts -------------------------------------------

// Texts of the data files are UTF-8; a byte that is not is kept as a
// surrogate escape (as the os module does), so no text is lost or refused.
PyObject *newText(const char *text) {
    if (text == nullptr)
        Py_RETURN_NONE;
    return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "surrogateescape");
}

py::object text(const char *text) { return py::reinterpret_steal<py::object>(newText(text)); }

// Paths as the file system gives them, decoded as os.fsdecode does.
py::object pathText(const char *path) {
    return py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefault(path));
}

// ---- exceptions -----------------------------------------------------------

// The classes of zoracat._types, held for the life of the interpreter.
struct PythonClasses {
    py::object product, sensor, error, notFound, fileError, formatError, argumentError;
};
PythonClasses *boundClasses = nullptr;

const PythonClasses &python() {
    if (boundClasses == nullptr)
        throw std::runtime_error("zoracat._zoracat is used through the zoracat package (import zoracat)");
    return *boundClasses;
}

[[noreturn]] void raise(const py::object &type, const std::string &message, const char *path = "",
                        int32_t line = 0) {
    py::object exception = type(py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
                                    message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace")),
                                *path ? pathText(path) : py::none(), line > 0 ? py::int_(line) : py::object(py::none()));
    PyErr_SetObject(type.ptr(), exception.ptr());
    throw py::error_already_set();
}

// The exception of a status other than ZORACAT_OK.
[[noreturn]] void raise(zoracat_status status, const zoracat_error &error) {
    switch (status) {
    case ZORACAT_NOT_FOUND:
        raise(python().notFound, error.message, error.path, error.line);
    case ZORACAT_ERROR_FILE:
        raise(python().fileError, error.message, error.path, error.line);
    case ZORACAT_ERROR_FORMAT:
        raise(python().formatError, error.message, error.path, error.line);
    case ZORACAT_ERROR_ARGUMENT:
        raise(python().argumentError, error.message, error.path, error.line);
    case ZORACAT_ERROR_MEMORY:
        PyErr_SetString(PyExc_MemoryError, error.message);
        throw py::error_already_set();
    default:
        raise(python().error, error.message, error.path, error.line);
    }
}

// ---- the GIL --------------------------------------------------------------

// Releases the GIL for its scope: the library call inside touches no Python
// object (the texts it reads belong to arguments held by the caller).
class WithoutGil {
public:
    WithoutGil() : state_(PyEval_SaveThread()) {}
    ~WithoutGil() { PyEval_RestoreThread(state_); }
    WithoutGil(const WithoutGil &) = delete;
    WithoutGil &operator=(const WithoutGil &) = delete;

private:
    PyThreadState *state_;
};

// ---- arguments ------------------------------------------------------------

// The UTF-8 text of a str argument.  A surrogate escape, as newText makes of
// a byte that is not UTF-8, becomes that byte again, so that every text the
// package hands out can be passed back in.  A text with a NUL character
// cannot reach the C interface whole, so it is refused rather than cut.
std::string textArgument(py::handle value, const char *what) {
    if (!PyUnicode_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be a str, not " + Py_TYPE(value.ptr())->tp_name);
    std::string text;
    Py_ssize_t size = 0;
    if (const char *utf8 = PyUnicode_AsUTF8AndSize(value.ptr(), &size)) {
        text.assign(utf8, static_cast<size_t>(size));
    } else {
        if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError))
            throw py::error_already_set();
        PyErr_Clear();
        py::bytes escaped = py::reinterpret_steal<py::bytes>(
            PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape"));
        if (!escaped)
            throw py::error_already_set();
        text = std::string(escaped);
    }
    if (text.find('\0') != std::string::npos)
        raise(python().argumentError, std::string(what) + " contains a NUL character");
    return text;
}

// A sensor argument: a sensor ID (int) or a sensor name (str, any letter
// case), resolved by the registry's sensorName2SensorId.
class SensorArgument {
public:
    explicit SensorArgument(py::handle value) {
        if (PyLong_Check(value.ptr())) {
            int overflow = 0;
            long long id = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
            if (id == -1 && PyErr_Occurred())
                throw py::error_already_set();
            if (overflow != 0 || id < INT32_MIN || id > INT32_MAX)
                raise(python().argumentError, "sensor ID " + py::str(value).cast<std::string>() +
                                                  " is outside the 32-bit range");
            id_ = static_cast<int32_t>(id);
        } else if (PyUnicode_Check(value.ptr())) {
            name_ = textArgument(value, "sensor");
        } else {
            throw py::type_error(std::string("sensor must be a sensor ID (int) or a sensor name (str), not ") +
                                 Py_TYPE(value.ptr())->tp_name);
        }
    }

    // The sensor ID; -1 for a name the registry does not know.  Needs no GIL.
    int32_t id() const { return name_ ? sensorName2SensorId(name_->c_str()) : id_; }

    // Whether id() named a sensor: an ID always does (the interface judges
    // it), a name only when the registry knows it.
    bool known(int32_t id) const { return !name_ || id != -1; }

    // Raises NotFound for a name the registry does not know.
    void checkKnown(int32_t id) const {
        if (!known(id))
            raise(python().notFound, std::string("unknown sensor \"") + *name_ + "\"");
    }

private:
    int32_t id_ = -1;
    std::optional<std::string> name_; // none: given by its ID
};

// ---- sensors --------------------------------------------------------------

py::object makeSensor(int32_t id) {
    return python().sensor(id, text(sensorId2SensorName(id)), text(sensorId2InstrumentName(id)),
                           text(sensorId2PlatformName(id)), text(sensorId2SensorDir(id)),
                           sensorId2InstrumentId(id), sensorId2SubsensorId(id),
                           text(subsensorId2SubsensorDir(sensorId2SubsensorId(id))));
}

py::object sensorOf(py::handle nameOrId) {
    SensorArgument sensor(nameOrId);
    int32_t id;
    {
        WithoutGil withoutGil;
        id = sensor.id();
    }
    sensor.checkKnown(id);
    if (sensorId2SensorName(id) == nullptr)
        raise(python().notFound, "no sensor with ID " + std::to_string(id));
    return makeSensor(id);
}

py::list allSensors() {
    py::list sensors;
    for (int32_t id = 0; sensorId2SensorName(id) != nullptr; ++id)
        sensors.append(makeSensor(id));
    return sensors;
}

// ---- product records ------------------------------------------------------

// The record's fields in record order: the one list behind the Product
// dataclass (zoracat._types builds it from this), with the record's own
// field names for Product.as_dict().
enum class FieldKind { Text, Integer, Real };
struct RecordField {
    const char *attribute;  // Product's attribute
    const char *recordName; // the record's (and the catalogue's) name
    FieldKind kind;
    size_t offset;
};
#define ZORACAT_FIELD(attribute, member, kind) {attribute, #member, FieldKind::kind, offsetof(productInfo_str, member)}
const RecordField recordFields[] = {
    ZORACAT_FIELD("description", description, Text),
    ZORACAT_FIELD("units", units, Text),
    ZORACAT_FIELD("palette", palette, Text),
    ZORACAT_FIELD("param_designator", paramDesignator, Text),
    ZORACAT_FIELD("param_wave_min", paramWaveMin, Integer),
    ZORACAT_FIELD("param_wave_max", paramWaveMax, Integer),
    ZORACAT_FIELD("standard_name", standardName, Text),
    ZORACAT_FIELD("category", category, Text),
    ZORACAT_FIELD("data_type", dataType, Text),
    ZORACAT_FIELD("prefix", prefix, Text),
    ZORACAT_FIELD("suffix", suffix, Text),
    ZORACAT_FIELD("algorithm_name", algorithmName, Text),
    ZORACAT_FIELD("product_name", productName, Text),
    ZORACAT_FIELD("cat_ix", cat_ix, Integer),
    ZORACAT_FIELD("prod_ix", prod_ix, Integer),
    ZORACAT_FIELD("rank", rank, Integer),
    ZORACAT_FIELD("fill_value", fillValue, Real),
    ZORACAT_FIELD("valid_min", validMin, Real),
    ZORACAT_FIELD("valid_max", validMax, Real),
    ZORACAT_FIELD("display_scale", displayScale, Text),
    ZORACAT_FIELD("display_min", displayMin, Real),
    ZORACAT_FIELD("display_max", displayMax, Real),
    ZORACAT_FIELD("scale_factor", scaleFactor, Real),
    ZORACAT_FIELD("add_offset", addOffset, Real),
    ZORACAT_FIELD("flag_values", flag_values, Text),
    ZORACAT_FIELD("flag_meanings", flag_meanings, Text),
    ZORACAT_FIELD("reference", reference, Text),
    ZORACAT_FIELD("comment", comment, Text),
    ZORACAT_FIELD("title_format", titleFormat, Text),
};
#undef ZORACAT_FIELD

template <typename T> const T &member(const productInfo_str &record, const RecordField &field) {
    return *reinterpret_cast<const T *>(reinterpret_cast<const char *>(&record) + field.offset);
}

// Releases the texts of a record in the caller's own storage.
void releaseTexts(productInfo_str &record) {
    for (const RecordField &field : recordFields)
        if (field.kind == FieldKind::Text)
            std::free(const_cast<char *>(member<char *>(record, field)));
}

// A record for one call, in the caller's storage: every text NULL, so that
// it is prepared for the interface's deep copy (which fills every field)
// without the default texts that initProductInfo would allocate only to
// have them released; its texts are released with it.
struct CallRecord {
    productInfo_str record{};
    CallRecord() = default;
    ~CallRecord() { releaseTexts(record); }
    CallRecord(const CallRecord &) = delete;
    CallRecord &operator=(const CallRecord &) = delete;
};

// Where each field of a Product instance lives: Product is a frozen dataclass
// with __slots__, and the offsets are those of its member descriptors,
// "full_name" first, then the record's fields in record order.
std::vector<Py_ssize_t> *productSlots = nullptr;

void findProductSlots(py::handle product) {
    auto slots = std::make_unique<std::vector<Py_ssize_t>>();
    auto slotOf = [&](const char *attribute) {
        py::object descriptor = py::reinterpret_borrow<py::dict>(
            reinterpret_cast<PyTypeObject *>(product.ptr())->tp_dict)[attribute];
        if (!PyObject_TypeCheck(descriptor.ptr(), &PyMemberDescr_Type))
            throw std::runtime_error(std::string("zoracat.Product has no slot for ") + attribute);
        const PyMemberDef *member = reinterpret_cast<PyMemberDescrObject *>(descriptor.ptr())->d_member;
        if (member->type != T_OBJECT_EX)
            throw std::runtime_error(std::string("zoracat.Product's slot ") + attribute + " holds no object");
        slots->push_back(member->offset);
    };
    slotOf("full_name");
    for (const RecordField &field : recordFields)
        slotOf(field.attribute);
    productSlots = slots.release();
}

PyObject *newFieldValue(const productInfo_str &record, const RecordField &field) {
    switch (field.kind) {
    case FieldKind::Text:
        return newText(member<char *>(record, field));
    case FieldKind::Integer:
        return PyLong_FromLong(member<int32_t>(record, field));
    case FieldKind::Real:
        break;
    }
    return PyFloat_FromDouble(member<double>(record, field));
}

// A Product of a filled record.  The frozen dataclass's __init__ sets each
// field through object.__setattr__, which would cost several times the
// lookup itself; the instance is made as its __init__ would leave it, each
// value stored straight into its slot.
py::object makeProduct(productInfo_str &record) {
    auto *type = reinterpret_cast<PyTypeObject *>(python().product.ptr());
    py::object product = py::reinterpret_steal<py::object>(type->tp_alloc(type, 0));
    if (!product)
        throw py::error_already_set();
    auto store = [&](size_t index, PyObject *value) {
        if (value == nullptr)
            throw py::error_already_set();
        *reinterpret_cast<PyObject **>(reinterpret_cast<char *>(product.ptr()) + (*productSlots)[index]) = value;
    };
    char fullName[512]; // holds every full name (at most 511 characters)
    zoracat_full_name(&record, fullName, sizeof fullName);
    store(0, newText(fullName));
    size_t index = 1;
    for (const RecordField &field : recordFields)
        store(index++, newFieldValue(record, field));
    return product;
}

// ---- CF variables ---------------------------------------------------------

// Product.cf(): the Product's fields as a record again, the library's CF
// call on it, and its answer as Python values that zoracat._types wraps.

// A text field of a Product: None, or a str (surrogate escapes become their
// bytes again, as for every text argument).
char *recordText(py::handle value, const char *attribute) {
    if (value.is_none())
        return nullptr;
    const std::string text = textArgument(value, attribute);
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void fillRecord(py::handle product, productInfo_str &record) {
    for (const RecordField &field : recordFields) {
        py::object value = product.attr(field.attribute);
        char *at = reinterpret_cast<char *>(&record) + field.offset;
        switch (field.kind) {
        case FieldKind::Text:
            *reinterpret_cast<char **>(at) = recordText(value, field.attribute);
            break;
        case FieldKind::Integer: {
            long long number = value.cast<long long>();
            if (number < INT32_MIN || number > INT32_MAX)
                raise(python().argumentError, std::string(field.attribute) + " is outside the 32-bit range");
            *reinterpret_cast<int32_t *>(at) = static_cast<int32_t>(number);
            break;
        }
        case FieldKind::Real:
            *reinterpret_cast<double *>(at) = value.cast<double>();
            break;
        }
    }
}

// The NumPy type of a NetCDF type code (the codes zoracat_cf.h lists).
py::dtype numpyType(int32_t type) {
    switch (type) {
    case ZORACAT_CF_TYPE_BYTE: return py::dtype("int8");
    case ZORACAT_CF_TYPE_UBYTE: return py::dtype("uint8");
    case ZORACAT_CF_TYPE_SHORT: return py::dtype("int16");
    case ZORACAT_CF_TYPE_USHORT: return py::dtype("uint16");
    case ZORACAT_CF_TYPE_INT: return py::dtype("int32");
    case ZORACAT_CF_TYPE_UINT: return py::dtype("uint32");
    case ZORACAT_CF_TYPE_INT64: return py::dtype("int64");
    case ZORACAT_CF_TYPE_UINT64: return py::dtype("uint64");
    case ZORACAT_CF_TYPE_FLOAT: return py::dtype("float32");
    case ZORACAT_CF_TYPE_DOUBLE: return py::dtype("float64");
    }
    throw std::runtime_error("no NumPy type for NetCDF type " + std::to_string(type));
}

// An attribute's value: a str for a text, else a NumPy scalar (one value)
// or array of the attribute's exact type.  Whole values go through Python
// ints, so that no 64-bit value passes through a rounding.
py::object attributeValue(const zoracat_cf_attribute &attribute) {
    if (attribute.type == ZORACAT_CF_TYPE_CHAR)
        return py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
            attribute.text, static_cast<Py_ssize_t>(attribute.count), "surrogateescape"));
    const py::dtype type = numpyType(attribute.type);
    const bool floating = attribute.type == ZORACAT_CF_TYPE_FLOAT || attribute.type == ZORACAT_CF_TYPE_DOUBLE;
    py::list values;
    for (size_t index = 0; index < attribute.count; ++index) {
        const double value = attribute.values[index];
        if (floating)
            values.append(py::float_(value));
        else if (attribute.type == ZORACAT_CF_TYPE_UINT64)
            values.append(py::int_(static_cast<unsigned long long>(value)));
        else
            values.append(py::int_(static_cast<long long>(value)));
    }
    if (attribute.count == 1)
        return type.attr("type")(values[0]);
    return py::module_::import("numpy").attr("array")(values, type);
}

// (dtype, [(name, value)...], (problem name, ...)) of a Product.
py::tuple cfVariable(py::handle product) {
    if (!py::isinstance(product, python().product))
        throw py::type_error(std::string("product must be a zoracat.Product, not ") + Py_TYPE(product.ptr())->tp_name);
    CallRecord call;
    fillRecord(product, call.record);
    zoracat_cf_variable *variable = nullptr;
    zoracat_error error;
    zoracat_status status = zoracat_cf_variable_of(&call.record, &variable, &error);
    if (status != ZORACAT_OK)
        raise(status, error);
    std::unique_ptr<zoracat_cf_variable, void (*)(zoracat_cf_variable *)> owned(variable, zoracat_cf_variable_free);
    py::list attributes;
    for (size_t index = 0; index < variable->attribute_count; ++index) {
        const zoracat_cf_attribute &attribute = variable->attributes[index];
        attributes.append(py::make_tuple(text(attribute.name), attributeValue(attribute)));
    }
    py::list problems;
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
        if (variable->problems & bit)
            problems.append(text(zoracat_cf_problem_name(bit)));
    return py::make_tuple(numpyType(variable->type), attributes, py::tuple(problems));
}

// ---- roots ----------------------------------------------------------------

// One opened data root, closed when the last holder lets it go: the Root,
// each Bands (and so each array viewing its memory), and each call in
// progress without the GIL.
struct RootHandle {
    zoracat_root *root;
    explicit RootHandle(zoracat_root *root) : root(root) {}
    ~RootHandle() { zoracat_close(root); }
    RootHandle(const RootHandle &) = delete;
    RootHandle &operator=(const RootHandle &) = delete;
};
using SharedRoot = std::shared_ptr<RootHandle>;

class Bands {
public:
    Bands(SharedRoot root, const zoracat_bands *bands, int32_t sensorId)
        : root_(std::move(root)), bands_(bands), sensorId_(sensorId) {}

    int32_t count(const char *which) const { return zoracat_bands_count(bands_, which); }
    int32_t sensorId() const { return sensorId_; }

    // The array of that name, a read-only view of the library's memory whose
    // base is this Bands (which keeps the root alive).
    py::array array(py::handle name, py::handle self) const {
        const std::string arrayName = textArgument(name, "array name");
        const void *data = nullptr;
        int32_t length = 0;
        zoracat_error error;
        zoracat_status status = zoracat_bands_array(bands_, arrayName.c_str(), &data, &length, &error);
        if (status != ZORACAT_OK)
            raise(status, error);
        py::array view(isIntegerArray(arrayName.c_str()) ? py::dtype::of<int32_t>() : py::dtype::of<float>(),
                       {static_cast<py::ssize_t>(length)}, {}, data, self);
        py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
        return view;
    }

    // Every band, reflective and emissive: the length of the arrays, as the
    // interface gives it.
    int32_t length() const {
        const void *data = nullptr;
        int32_t length = 0;
        zoracat_error error;
        zoracat_status status = zoracat_bands_array(bands_, "iwave", &data, &length, &error);
        if (status != ZORACAT_OK)
            raise(status, error);
        return length;
    }

    // The address of the bands in the library, for tests that compare with
    // the C interface.
    uintptr_t address() const { return reinterpret_cast<uintptr_t>(bands_); }

private:
    // The element type that zoracat_bands_array documents for each name.
    static bool isIntegerArray(const char *name) {
        return std::strcmp(name, "Bindx") == 0 || std::strcmp(name, "iwave") == 0 ||
               std::strcmp(name, "Lambda") == 0;
    }

    SharedRoot root_;
    const zoracat_bands *bands_;
    int32_t sensorId_;
};

// The array names that zoracat_bands_array takes, in the interface's order.
py::list arrayNames() {
    py::list names;
    for (size_t index = 0; const char *name = zoracat_bands_array_name(index); ++index)
        names.append(text(name));
    return names;
}

class Root {
public:
    explicit Root(py::object path) {
        std::string pathBytes;
        bool fromEnvironment = path.is_none();
        if (!fromEnvironment) {
            py::object encoded = py::reinterpret_steal<py::object>(PyOS_FSPath(path.ptr()));
            if (!encoded)
                throw py::error_already_set();
            if (PyUnicode_Check(encoded.ptr()))
                encoded = py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(encoded.ptr()));
            if (!encoded)
                throw py::error_already_set();
            pathBytes = py::bytes(encoded).cast<std::string>();
            if (std::strlen(pathBytes.c_str()) != pathBytes.size())
                raise(python().argumentError, "path contains a NUL character");
        }
        zoracat_error error;
        zoracat_root *root;
        {
            WithoutGil withoutGil;
            root = zoracat_open(fromEnvironment ? nullptr : pathBytes.c_str(), &error);
        }
        if (root == nullptr)
            raise(error.status, error);
        root_ = std::make_shared<RootHandle>(root);
        path_ = zoracat_root_path(root);
    }

    void close() { root_.reset(); }
    bool closed() const { return !root_; }
    const std::string &lastPath() const { return path_; }

    py::object path() const { return pathText(zoracat_root_path(use()->root)); }

    py::object product(py::handle name, py::handle sensor) const {
        SharedRoot root = use();
        const std::string productName = textArgument(name, "name");
        SensorArgument sensorArgument(sensor);
        CallRecord call;
        productInfo_str &record = call.record;
        zoracat_error error;
        zoracat_status status;
        int32_t id;
        {
            WithoutGil withoutGil;
            id = sensorArgument.id();
            status = sensorArgument.known(id) ? zoracat_find_product(root->root, productName.c_str(), id, &record, &error)
                                              : ZORACAT_OK;
        }
        sensorArgument.checkKnown(id);
        if (status != ZORACAT_OK)
            raise(status, error);
        return makeProduct(record);
    }

    py::list products() const {
        SharedRoot root = use();
        std::vector<productInfo_str> records;
        zoracat_error error;
        zoracat_status status;
        {
            WithoutGil withoutGil;
            size_t count = 0;
            status = zoracat_pair_count(root->root, &count, &error);
            if (status == ZORACAT_OK) {
                records.resize(count); // zeroed: every text NULL, as in a CallRecord
                for (size_t index = 0; index < count && status == ZORACAT_OK; ++index)
                    status = zoracat_get_pair(root->root, index, &records[index], &error);
            }
        }
        struct Release {
            std::vector<productInfo_str> &records;
            ~Release() {
                for (productInfo_str &record : records)
                    releaseTexts(record);
            }
        } release{records};
        if (status != ZORACAT_OK)
            raise(status, error);
        py::list products;
        for (productInfo_str &record : records)
            products.append(makeProduct(record));
        return products;
    }

    py::list productNames(py::handle sensor) const {
        SharedRoot root = use();
        SensorArgument sensorArgument(sensor);
        const char *const *names = nullptr;
        size_t count = 0;
        zoracat_error error;
        zoracat_status status;
        int32_t id;
        {
            WithoutGil withoutGil;
            id = sensorArgument.id();
            status = sensorArgument.known(id) ? zoracat_product_names(root->root, id, &names, &count, &error)
                                              : ZORACAT_OK;
        }
        sensorArgument.checkKnown(id);
        if (status != ZORACAT_OK)
            raise(status, error);
        py::list list;
        for (size_t index = 0; index < count; ++index)
            list.append(text(names[index]));
        return list;
    }

    Bands bands(py::handle sensor, bool eval) const {
        SharedRoot root = use();
        SensorArgument sensorArgument(sensor);
        const zoracat_bands *bands = nullptr;
        zoracat_error error;
        zoracat_status status;
        int32_t id;
        {
            WithoutGil withoutGil;
            id = sensorArgument.id();
            status = sensorArgument.known(id) ? zoracat_load_bands(root->root, id, eval ? evalFlag : 0, &bands, &error)
                                              : ZORACAT_OK;
        }
        sensorArgument.checkKnown(id);
        if (status != ZORACAT_OK)
            raise(status, error);
        return Bands(std::move(root), bands, id);
    }

    py::list keywords(py::handle suite) const {
        SharedRoot root = use();
        const std::string suiteName = textArgument(suite, "suite");
        const char *const *keywords = nullptr;
        size_t count = 0;
        zoracat_error error;
        zoracat_status status;
        {
            WithoutGil withoutGil;
            status = zoracat_keyword_list(root->root, suiteName.c_str(), &keywords, &count, &error);
        }
        if (status != ZORACAT_OK)
            raise(status, error);
        py::list list;
        for (size_t index = 0; index < count; ++index)
            list.append(text(keywords[index]));
        return list;
    }

    // The C lookup alone, repeated, in seconds per call: the floor that the
    // package's benchmark sets Root.product against.
    double timeFindProduct(py::handle name, int32_t sensorId, long repetitions) const {
        SharedRoot root = use();
        const std::string productName = textArgument(name, "name");
        CallRecord call; // reused, as a C caller reuses a record
        productInfo_str &record = call.record;
        zoracat_error error;
        zoracat_status status = ZORACAT_OK;
        std::chrono::steady_clock::duration elapsed;
        {
            WithoutGil withoutGil;
            auto start = std::chrono::steady_clock::now();
            for (long repetition = 0; repetition < repetitions && status == ZORACAT_OK; ++repetition)
                status = zoracat_find_product(root->root, productName.c_str(), sensorId, &record, &error);
            elapsed = std::chrono::steady_clock::now() - start;
        }
        if (status != ZORACAT_OK)
            raise(status, error);
        return std::chrono::duration<double>(elapsed).count() / static_cast<double>(repetitions);
    }

private:
    // The evaluation bit of the load flags (the eval/ tree).
    static constexpr int32_t evalFlag = 0x20;

    SharedRoot use() const {
        if (!root_)
            raise(python().error, "the data root " + path_ + " is closed");
        return root_;
    }

    SharedRoot root_;
    std::string path_;
};

// ---- Root.product as a plain fast-call method ---------------------------

// Root.product skips pybind11's general dispatcher, which alone would cost a
// good part of the lookup it wraps.  The arguments bound as Python binds them.
bool bindArguments(const char *function, const char *const *names, Py_ssize_t size, PyObject *const *args,
                   Py_ssize_t count, PyObject *keywordNames, PyObject **values) {
    if (count > size) {
        PyErr_Format(PyExc_TypeError, "%s() takes %zd positional arguments but %zd were given", function, size, count);
        return false;
    }
    for (Py_ssize_t index = 0; index < count; ++index)
        values[index] = args[index];
    Py_ssize_t keywords = keywordNames != nullptr ? PyTuple_GET_SIZE(keywordNames) : 0;
    for (Py_ssize_t keyword = 0; keyword < keywords; ++keyword) {
        PyObject *keywordName = PyTuple_GET_ITEM(keywordNames, keyword);
        Py_ssize_t index = 0;
        while (index < size && PyUnicode_CompareWithASCIIString(keywordName, names[index]) != 0)
            ++index;
        if (index == size) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", function, keywordName);
            return false;
        }
        if (values[index] != nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", function, names[index]);
            return false;
        }
        values[index] = args[count + keyword];
    }
    for (Py_ssize_t index = 0; index < size; ++index)
        if (values[index] == nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", function, names[index]);
            return false;
        }
    return true;
}

// The C++ exception of a call as the Python exception pybind11 would raise.
void setPythonError() {
    try {
        throw;
    } catch (py::error_already_set &error) {
        error.restore();
    } catch (py::builtin_exception &error) {
        error.set_error();
    } catch (std::bad_alloc &) {
        PyErr_NoMemory();
    } catch (std::exception &error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
    }
}

PyObject *rootProduct(PyObject *self, PyObject *const *args, Py_ssize_t count, PyObject *keywordNames) {
    static const char *const names[] = {"name", "sensor"};
    PyObject *values[2] = {nullptr, nullptr};
    if (!bindArguments("product", names, 2, args, count, keywordNames, values))
        return nullptr;
    try {
        // The method belongs to Root's type, so self is a Root instance.
        auto *root = reinterpret_cast<py::detail::instance *>(self)->get_value_and_holder().value_ptr<Root>();
        if (root == nullptr)
            throw py::type_error("the Root is not initialised");
        return root->product(values[0], values[1]).release().ptr();
    } catch (...) {
        setPythonError();
        return nullptr;
    }
}

PyMethodDef rootProductMethod = {
    "product", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(rootProduct)), METH_FASTCALL | METH_KEYWORDS,
    "product(name, sensor) -> Product\n\nThe pair that the full product name gives for the sensor (a sensor ID, or "
    "a sensor name in any letter case), aliases included.  NotFound when there is none."};

} // namespace

PYBIND11_MODULE(_zoracat, module) {
    module.doc() = "The extension module of the zoracat package (use the zoracat package itself).";

    py::tuple fields(std::size(recordFields));
    for (size_t index = 0; index < std::size(recordFields); ++index) {
        const RecordField &field = recordFields[index];
        const char *kind = field.kind == FieldKind::Text ? "str" : field.kind == FieldKind::Integer ? "int" : "float";
        fields[index] = py::make_tuple(field.attribute, field.recordName, kind);
    }
    module.attr("RECORD_FIELDS") = fields;
    module.attr("VERSION") = zoracatVersion();

    // The Python classes, built by zoracat._types (Product from
    // RECORD_FIELDS) and handed over once by the package's __init__; held
    // until the interpreter ends (module teardown order is not ours to rely
    // on).
    module.def("_bind", [](py::object product, py::object sensor, py::object error, py::object notFound,
                           py::object fileError, py::object formatError, py::object argumentError) {
        findProductSlots(product);
        boundClasses = new PythonClasses{product, sensor, error, notFound, fileError, formatError, argumentError};
    });

    module.def("sensors", &allSensors, "Every sensor of the registry, by sensor ID.");
    module.def("sensor", &sensorOf, py::arg("name_or_id"),
               "The sensor of a sensor ID or a sensor name (any letter case); NotFound for none.");
    module.def("array_names", &arrayNames, "The array names that Bands takes.");
    module.def("_cf_variable", &cfVariable, py::arg("product"),
               "The CF variable of a Product (zoracat_cf_variable_of): (dtype, [(name, value)], problem names); "
               "use Product.cf().");

    py::class_<Bands> bands(module, "Bands", "One sensor's band characteristics, owned by its root.");
    bands
        .def_property_readonly("count", [](const Bands &bands) { return bands.count("Nbands"); },
                               "The reflective bands (\"Nbands\").")
        .def_property_readonly("count_ir", [](const Bands &bands) { return bands.count("NbandsIR"); },
                               "The emissive bands (\"NbandsIR\").")
        .def_property_readonly("count_vis", [](const Bands &bands) { return bands.count("NbandsVIS"); },
                               "The visible bands (\"NbandsVIS\").")
        .def_property_readonly("sensor", [](const Bands &bands) { return makeSensor(bands.sensorId()); },
                               "The sensor these bands are of.")
        .def("__len__", &Bands::length, "Every band, reflective and emissive: the length of each array.")
        .def("__getitem__", [](py::handle self, py::handle name) { return self.cast<const Bands &>().array(name, self); },
             py::arg("name"),
             "The array of that name (\"Lambda\", \"Fobar\", ...; Bands.names() lists them): int32 for \"Bindx\", "
             "\"iwave\" and \"Lambda\", float32 for the others.  A read-only view of the library's memory that keeps "
             "the root alive; NotFound for another name.")
        .def_property_readonly("wavelengths",
                               [](py::handle self) { return self.cast<const Bands &>().array(py::str("fwave"), self); },
                               "The float wavelengths (\"fwave\").")
        .def_static("names", &arrayNames, "Every array name that bands[name] takes.")
        .def_property_readonly("_address", &Bands::address);

    py::class_<Root> root(module, "Root", "One opened data root.");
    root.attr("product") = py::reinterpret_steal<py::object>(
        PyDescr_NewMethod(reinterpret_cast<PyTypeObject *>(root.ptr()), &rootProductMethod));
    root
        .def(py::init<py::object>(), py::arg("path") = py::none(),
             "Opens the data root at path (None: the one ZORADATAROOT names); see zoracat.open.")
        .def_property_readonly("path", &Root::path, "The data root as opened.")
        .def_property_readonly("closed", &Root::closed, "Whether close() was called; a closed root raises Error.")
        .def("products", &Root::products,
             "Every product/algorithm pair in file order, as the catalogue walk gives them (numbered pairs once, "
             "without a number).  FormatError where the walk meets a faulty entry.")
        .def("product_names", &Root::productNames, py::arg("sensor"),
             "The full names a run for the sensor can ask for, in walk order, as `zoracat products --sensor` lists "
             "them (a wavelength-numbered pair once for each of the sensor's bands in its region; band- and "
             "integer-numbered ones as "
             "PREFIX<band>SUFFIX, PREFIX<int>SUFFIX).")
        .def("bands", &Root::bands, py::arg("sensor"), py::arg("eval") = false,
             "The sensor's band characteristics (eval: from the eval/ tree), read once per root.  FileError when "
             "no characteristics file can be read, FormatError when it has no usable band count, ArgumentError for "
             "a sensor ID without a data directory.")
        .def("keywords", &Root::keywords, py::arg("suite"),
             "The keywords of the suite, in file order.  NotFound for no such suite (or one without keywords); "
             "FileError or FormatError for a missing or broken keyword file.")
        .def("close", &Root::close,
             "Closes the root; closing again is harmless.  Bands and arrays handed out stay valid.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](Root &root, py::args) { root.close(); }, "Closes the root.")
        .def("__repr__",
             [](const Root &root) {
                 return "<zoracat.Root " + root.lastPath() + (root.closed() ? " (closed)>" : ">");
             })
        .def("_time_find_product", &Root::timeFindProduct);
    // Shown, and found, as the package's own.
    root.attr("__module__") = "zoracat";
    bands.attr("__module__") = "zoracat";
}
