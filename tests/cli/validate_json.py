#!/usr/bin/env python3
"""Validates the documents savetool printed under --json in the tests against
its JSON Schema.

    validate_json.py SCHEMA FOLDER

FOLDER holds one file per document, named PID-N-COMMAND.json by the tests'
runner. Each must be one JSON document that the schema accepts, and, unless
it is a document of failures, the schema's definition of its own command
("show", "set", ...) must accept it too, so that the result of one command
cannot pass for another's. The schema itself must be a valid JSON Schema.
Prints every refusal and exits with 1 if there was one.
"""

import json
import os
import sys

import jsonschema


def main():
    schema_path, folder = sys.argv[1:3]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    whole = validator_class(schema)

    names = sorted(n for n in os.listdir(folder) if n.endswith(".json")) if os.path.isdir(folder) else []
    if not names:
        print("validate_json: no document in %s: the savetool tests ran no command with --json" % folder)
        return 1
    refused = 0
    commands = {}
    for name in names:
        command = name[:-len(".json")].split("-", 2)[-1]
        with open(os.path.join(folder, name), "rb") as f:
            text = f.read()
        try:
            document = json.loads(text.decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as e:
            print("%s: not a JSON document (%s):\n%r" % (name, e, text[:2000]))
            refused += 1
            continue
        kind = "errors" if isinstance(document, dict) and "errors" in document else command
        if kind not in schema["$defs"]:
            print("%s: the schema has no definition for the command '%s'" % (name, command))
            refused += 1
            continue
        own = validator_class({"$ref": "#/$defs/" + kind, "$defs": schema["$defs"]})
        errors = list(whole.iter_errors(document)) + list(own.iter_errors(document))
        if errors:
            print("%s: refused by the schema (%s):" % (name, kind))
            for error in errors[:5]:
                print("  at /%s: %s" % ("/".join(str(p) for p in error.absolute_path), error.message))
            print(text.decode("utf-8", "replace")[:2000])
            refused += 1
        commands[kind] = commands.get(kind, 0) + 1
    print("validate_json: %d documents, %d refused; %s" % (
        len(names), refused, ", ".join("%s %d" % item for item in sorted(commands.items()))))
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
