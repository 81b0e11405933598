{"g55":null}
{"g56":null}
{"g57":null}
{"g58":null}
{"g59":null}
