object frmHistoryMan: TfrmHistoryMan
  BorderStyle = bsDialog
  Caption = 'バックアップ履歴'
  ClientWidth = 520
  ClientHeight = 404
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  Position = poOwnerFormCenter
  object Label1: TLabel
    Left = 12
    Top = 10
    Caption = 'このファイルのバックアップ（新しい順）'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -12
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label2: TLabel
    Left = 16
    Top = 30
    Caption = '日時'
  end
  object Label3: TLabel
    Left = 166
    Top = 30
    Caption = 'サイズ'
  end
  object Label4: TLabel
    Left = 316
    Top = 30
    Caption = '違う能力値'
  end
  object ListBox1: TListBox
    Left = 12
    Top = 46
    Width = 496
    Height = 124
    TabWidth = 150
    TabOrder = 0
    OnClick = ListBox1Click
  end
  object Label5: TLabel
    Left = 12
    Top = 182
    Caption = '選んだバックアップと、いまの表示の違い'
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -12
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label6: TLabel
    Left = 16
    Top = 202
    Caption = 'スロット'
  end
  object Label7: TLabel
    Left = 112
    Top = 202
    Caption = 'キャラクター'
  end
  object Label8: TLabel
    Left = 208
    Top = 202
    Caption = '能力値'
  end
  object Label9: TLabel
    Left = 304
    Top = 202
    Caption = 'バックアップ'
  end
  object Label10: TLabel
    Left = 400
    Top = 202
    Caption = 'いまの表示'
  end
  object ListBox2: TListBox
    Left = 12
    Top = 218
    Width = 496
    Height = 108
    TabWidth = 96
    TabOrder = 1
  end
  object Label11: TLabel
    Left = 12
    Top = 334
    Width = 496
    Height = 30
    AutoSize = False
  end
  object Button1: TButton
    Left = 226
    Top = 368
    Width = 153
    Height = 25
    Caption = 'この内容に戻す'
    Enabled = False
    TabOrder = 2
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 387
    Top = 368
    Width = 121
    Height = 25
    Caption = '閉じる'
    Cancel = True
    HeldByRefusal = False
    TabOrder = 3
    OnClick = Button2Click
  end
end
