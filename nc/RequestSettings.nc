{"x":null}
{"y":null}
{"z":null}
{"a":null}
{"b":null}
{"c":null}

{"1":null}
{"2":null}
{"3":null}
{"4":null}

{"sys":null}

{"g54":null}
{"g55":null}
{"g56":null}
{"g57":null}
{"g58":null}
{"g59":null}
{"g92":null}
{"g28":null}
{"g30":null}

{"uda":null}
{"udb":null}
{"udc":null}
{"udd":null}

{"jid":null}
{"p1":null}
