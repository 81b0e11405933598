{"tuid{{slot}}":"0x{{uuid}}" }
{"tuid":null}
